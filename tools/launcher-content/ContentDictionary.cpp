/*
 * Walks a directory tree, hashes each regular file under its name relative to the root, and turns
 * the results into dictionary records. RegularFilesBelow collects and sorts the relative names.
 * HashTree skips listed and overlong names, picks each file's hash kind from its relative name and
 * hashes the file. DictionaryFile joins the records in the entries' order.
 */
#include "ContentDictionary.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "hashdict/FileHash.h"
#include "hashdict/HashDictionary.h"
#include "support/Utf8.h"

namespace content {
namespace {

constexpr size_t ProgressStepFiles = 1000;

std::vector<std::string> RegularFilesBelow(const std::filesystem::path& root, std::string& error) {
    std::vector<std::string> names;
    std::error_code failure;
    std::filesystem::recursive_directory_iterator walk(root, failure);
    // The walk stops at the first error, and then no names are returned at all, only the message.
    for (; !failure && walk != std::filesystem::recursive_directory_iterator();
         walk.increment(failure)) {
        if (walk->is_regular_file()) {
            names.push_back(walk->path().lexically_relative(root).generic_string());
        }
    }
    if (failure) {
        error = root.string() + ": " + failure.message();
        return {};
    }
    // Sorting gives byte order, so the output does not depend on the order in which the file
    // system lists entries.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<DictionaryEntry> HashTree(const std::filesystem::path& root,
                                      const std::set<std::string>& skipNames, std::string& error) {
    // After a walk error, names is empty, so the caller gets no entries and has to check error.
    std::vector<std::string> names = RegularFilesBelow(root, error);
    std::vector<DictionaryEntry> entries;
    size_t done = 0;
    for (const std::string& name : names) {
        // Counted before the skip checks, so skipped files count toward progress too.
        ++done;
        if (skipNames.count(name) != 0) {
            continue;
        }
        if (name.size() > service::MaxDictionaryKeyBytes) {
            std::fprintf(stderr, "skipped (name longer than %zu bytes): %s\n",
                         service::MaxDictionaryKeyBytes, name.c_str());
            continue;
        }
        // The client decides from the name it looks up, not from where its cache folder lies.
        std::wstring path = hoplib::string::Utf8ToWide((root / name).string());
        service::HashKind kind = service::HashKindOf(hoplib::string::Utf8ToWide(name).c_str());
        entries.push_back({name, service::HashFileAs(kind, path.c_str(), false)});
        // Only trees of at least 1000 files report, after each thousandth file and after the last
        // one. For example, 2500 files report at 1000, 2000 and 2500. A file that is skipped at
        // such a count prints nothing.
        if (names.size() >= ProgressStepFiles &&
            (done % ProgressStepFiles == 0 || done == names.size())) {
            std::fprintf(stderr, "hashed %zu of %zu files\n", done, names.size());
        }
    }
    return entries;
}

std::string DictionaryFile(const std::vector<DictionaryEntry>& entries) {
    std::string file;
    for (const DictionaryEntry& entry : entries) {
        service::AppendDictionaryRecord(file, entry.name, entry.hash);
    }
    return file;
}

}  // namespace content

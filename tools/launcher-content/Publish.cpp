/*
 * Produces the files a content client downloads. WriteDictionary hashes every file below a root
 * into one dictionary text file. Publish builds the same dictionary, encrypts the game movie with
 * the AES key and wraps the dictionary in a ZIP archive, then writes all three into the output
 * folder. Last, it hashes the movie and dictionary files as written and stores those hashes in a
 * hash key file. Both functions return a process exit status: 0 on success, or 1 after a message
 * on standard error.
 */
#include "Publish.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>
#include <vector>

#include "ContentDictionary.h"
#include "ZipWriter.h"
#include "hashdict/FileHash.h"
#include "hashdict/HashKey.h"
#include "moviecipher/GameMovieCipher.h"
#include "settings/LauncherSettings.h"
#include "support/Utf8.h"

namespace content {
namespace {

// Prints with the tool prefix and returns 1, so callers can return the result directly as the exit
// status.
int Fail(const std::string& message) {
    std::fprintf(stderr, "launcher-content: %s\n", message.c_str());
    return 1;
}

// Binary mode keeps every byte, line endings included. The result is false only when the file
// cannot be opened or a hard read error occurs; an empty file gives true with empty bytes.
bool ReadWhole(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The result is the stream state after the write, so a file that could not be opened also gives
// false, because writing to a failed stream leaves it failed.
bool WriteWhole(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Hashed the way the name decides, whatever the folders above it are called.
int32_t HashOfFile(const std::filesystem::path& folder, const std::string& name) {
    // Both the kind lookup and the hashing take wide strings, so the UTF-8 name and path are
    // converted first.
    service::HashKind kind = service::HashKindOf(hoplib::string::Utf8ToWide(name).c_str());
    return service::HashFileAs(kind, hoplib::string::Utf8ToWide((folder / name).string()).c_str(),
                               false);
}

// The error_code overload turns errors, such as a path that does not exist, into false instead of
// an exception.
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ignored;
    return std::filesystem::equivalent(a, b, ignored);
}

}  // namespace

int WriteDictionary(const std::string& root, const std::string& output) {
    if (!std::filesystem::is_directory(root)) {
        return Fail(root + " is not a folder");
    }
    std::string error;
    std::set<std::string> skip;
    // Making the path absolute gives a bare name such as hashdict.txt the current folder as its
    // parent, so it can be compared with root.
    std::filesystem::path outputPath = std::filesystem::absolute(output);
    // When the output file sits directly in root, its name goes to HashTree in the skip set, so an
    // older copy of the dictionary is not listed in the new one.
    if (SameFolder(outputPath.parent_path(), root)) {
        skip.insert(outputPath.filename().string());
    }
    std::vector<DictionaryEntry> entries = HashTree(root, skip, error);
    // HashTree reports failure only through error, and any message aborts before a file is
    // written.
    if (!error.empty()) {
        return Fail(error);
    }
    if (!WriteWhole(output, DictionaryFile(entries))) {
        return Fail("cannot write " + output);
    }
    std::fprintf(stderr, "%zu entries written to %s\n", entries.size(), output.c_str());
    return 0;
}

int Publish(const PublishOptions& options) {
    const PublishNames& names = options.names;
    // The key length is checked before anything is read or hashed, so a key the client would
    // reject stops the run early.
    if (options.key.size() != settings::AesKeyBytes) {
        return Fail("the key must be " + std::to_string(settings::AesKeyBytes) +
                    " bytes long like the client's aesKey setting; this one has " +
                    std::to_string(options.key.size()));
    }
    if (!std::filesystem::is_directory(options.root)) {
        return Fail(options.root + " is not a folder");
    }
    std::string movie;
    if (!ReadWhole(options.movie, movie)) {
        return Fail("cannot read " + options.movie);
    }
    // EncryptGameMovie takes an int length, so sizes above INT_MAX are refused before the cast
    // below.
    if (movie.empty() || movie.size() > static_cast<size_t>(INT_MAX)) {
        return Fail(options.movie + " is empty or too large");
    }
    std::error_code created;
    // A failure here is ignored; if the folder cannot be made, the writes further down fail and
    // report it.
    std::filesystem::create_directories(options.output, created);
    std::filesystem::path out(options.output);

    // Publishing into the content folder itself must not list its own outputs as resources.
    std::set<std::string> skip;
    // The folder exists by now, so the comparison can succeed when output and root are the same
    // place.
    if (SameFolder(out, options.root)) {
        skip = {names.movie, names.dictionary, names.archive, names.hashKey};
    }
    std::string error;
    std::vector<DictionaryEntry> entries = HashTree(options.root, skip, error);
    if (!error.empty()) {
        return Fail(error);
    }
    std::string dictionary = DictionaryFile(entries);

    // The buffer has the movie's length because the encryption writes one output byte per input
    // byte; a negative return means failure.
    std::string encrypted(movie.size(), '\0');
    if (service::EncryptGameMovie(reinterpret_cast<const unsigned char*>(movie.data()),
                                  static_cast<int>(movie.size()), options.key.c_str(),
                                  reinterpret_cast<unsigned char*>(encrypted.data())) < 0) {
        return Fail("cannot encrypt the game movie");
    }
    // The archive holds one entry named like the dictionary file. An empty result means failure,
    // with the reason in error.
    std::string archive = pack::WriteZip({{names.dictionary, dictionary, true}}, error);
    if (archive.empty()) {
        return Fail("cannot build the archive: " + error);
    }
    // The writes stop at the first failure, and any file already written stays on disk.
    if (!WriteWhole(out / names.movie, encrypted) ||
        !WriteWhole(out / names.dictionary, dictionary) ||
        !WriteWhole(out / names.archive, archive)) {
        return Fail("cannot write into " + options.output);
    }
    // The client compares these with FileHash of the files exactly as downloaded.
    service::HashKey key{HashOfFile(out, names.movie), HashOfFile(out, names.dictionary)};
    if (!WriteWhole(out / names.hashKey, service::FormatHashKey(key))) {
        return Fail("cannot write into " + options.output);
    }
    std::fprintf(stderr, "published %zu entries, %s, %s, %s and %s into %s\n", entries.size(),
                 names.movie.c_str(), names.dictionary.c_str(), names.archive.c_str(),
                 names.hashKey.c_str(), options.output.c_str());
    return 0;
}

}  // namespace content

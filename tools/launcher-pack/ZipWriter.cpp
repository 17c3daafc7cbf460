/*
 * Builds a ZIP archive entirely in memory with libzip, and gathers a folder's files as its
 * entries. WriteZip opens an empty buffer source in truncate mode and adds each ZipInput as a
 * source pointing into that input's bytes. It then closes the archive to write it into the buffer
 * and reads the buffer back as one string. CollectFolder walks a folder recursively, loads each
 * regular file whole and sorts the list by name, so the archive's entry order follows the sorted
 * names. Every failure returns an empty result with its reason in error.
 */
#include "ZipWriter.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace pack {

namespace {

// Discards rather than closes, so an archive abandoned on an error path writes nothing into the
// buffer.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct SourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// Copies the message before zip_error_fini releases the error's resources, so the returned text
// stays valid.
std::string LibzipError(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

bool AddEntry(zip_t* archive, const ZipInput& entry, std::string& error) {
    // The source refers to entry.bytes without copying (freep is 0). The bytes must stay alive
    // until zip_close writes the archive, and they do, because WriteZip holds entries by const
    // reference until then.
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    if (source == nullptr) {
        error = zip_strerror(archive);
        return false;
    }
    // On failure libzip does not take ownership of the source, so it is freed here; on success the
    // archive owns it.
    zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        error = zip_strerror(archive);
        return false;
    }
    zip_int32_t method = entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
    // If this fails the entry stays added, but the caller then discards the whole archive.
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0) < 0) {
        error = zip_strerror(archive);
        return false;
    }
    return true;
}

// Opens the finished buffer, sizes the string from its stat and reads it in a single call. A
// failed or short read yields an empty string and a message.
std::string ReadSource(zip_source_t* source, std::string& error) {
    zip_stat_t stat;
    if (zip_source_open(source) < 0 || zip_source_stat(source, &stat) < 0) {
        error = zip_error_strerror(zip_source_error(source));
        return {};
    }
    std::string bytes(stat.size, '\0');
    zip_int64_t got = zip_source_read(source, bytes.data(), stat.size);
    zip_source_close(source);
    if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) {
        error = "cannot read the archive back";
        return {};
    }
    return bytes;
}

}  // namespace

std::string WriteZip(const std::vector<ZipInput>& entries, std::string& error) {
    zip_error_t zipError;
    zip_error_init(&zipError);
    // An empty, growable buffer that the archive writes its bytes into.
    std::unique_ptr<zip_source_t, SourceFreer> buffer(
        zip_source_buffer_create(nullptr, 0, 0, &zipError));
    if (!buffer) {
        error = LibzipError(&zipError);
        return {};
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &zipError));
    if (!archive) {
        error = LibzipError(&zipError);
        return {};
    }
    // zip_close releases the source it writes to; keep ours for reading the result.
    zip_source_keep(buffer.get());
    for (const ZipInput& entry : entries) {
        if (!AddEntry(archive.get(), entry, error)) {
            return {};
        }
    }
    // When zip_close fails the archive stays open, and the deleter discards it on return.
    if (zip_close(archive.get()) < 0) {
        error = zip_strerror(archive.get());
        return {};
    }
    // A successful zip_close has already freed the archive, so ownership is dropped to keep the
    // deleter from discarding it a second time.
    archive.release();
    // The earlier zip_source_keep is what keeps buffer readable here; its own deleter frees it
    // afterwards.
    return ReadSource(buffer.get(), error);
}

std::vector<ZipInput> CollectFolder(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    std::vector<ZipInput> entries;
    std::error_code code;
    // An error from constructing or advancing the iterator stops the loop and is reported after
    // it.
    for (fs::recursive_directory_iterator it(folder, code), end; !code && it != end;
         it.increment(code)) {
        if (!it->is_regular_file()) {
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        if (!in) {
            error = "cannot read " + it->path().string();
            return {};
        }
        ZipInput entry;
        // Names are relative to folder and use '/' separators; for example, folder/config/cg.txt
        // becomes config/cg.txt.
        entry.name = fs::relative(it->path(), folder).generic_string();
        entry.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        entries.push_back(std::move(entry));
    }
    if (code) {
        error = "cannot list " + folder + ": " + code.message();
        return {};
    }
    // Sorting makes the entry order independent of the order in which the directory is listed.
    std::sort(entries.begin(), entries.end(),
              [](const ZipInput& a, const ZipInput& b) { return a.name < b.name; });
    return entries;
}

}  // namespace pack

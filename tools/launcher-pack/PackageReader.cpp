/*
 * Opens a ZIP archive held in memory with libzip, records the name of every entry it can stat into
 * contents, and reads config/cg.txt as the settings text. The archive is only read, and the
 * unique_ptr discards it on every return. Entries that fail to stat are skipped without notice, so
 * they are neither listed nor read. A missing or unreadable settings entry fails the whole call,
 * even though the names were already collected.
 */
#include "PackageReader.h"

#include <zip.h>

#include <memory>

namespace pack {

namespace {

constexpr const char* SettingsEntry = "config/cg.txt";

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Reads the entry at index into bytes, resized to size first. It succeeds only when the entry
// opens and one read returns exactly size bytes, so a short read counts as failure. The deleter
// closes the entry handle on every path.
bool ReadEntry(zip_t* archive, zip_uint64_t index, zip_uint64_t size, std::string& bytes) {
    std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen_index(archive, index, 0));
    if (!file) {
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    return zip_fread(file.get(), bytes.data(), size) == static_cast<zip_int64_t>(size);
}

}  // namespace

bool ReadPackageContents(const void* archive, size_t size, PackageContents& contents,
                         std::string& error) {
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The buffer source points at the caller's bytes without taking them (freep is 0), so archive
    // must outlive zip. When opening fails, libzip leaves the source with the caller, which is why
    // the error branch frees it.
    zip_source_t* source = zip_source_buffer_create(archive, size, 0, &zipError);
    std::unique_ptr<zip_t, ZipDiscard> zip(
        source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &zipError) : nullptr);
    if (!zip) {
        error = std::string("not a readable ZIP archive: ") + zip_error_strerror(&zipError);
        zip_source_free(source);
        zip_error_fini(&zipError);
        return false;
    }
    zip_error_fini(&zipError);
    bool settingsRead = false;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        const auto index = static_cast<zip_uint64_t>(i);
        if (zip_stat_index(zip.get(), index, 0, &stat) != 0) {
            continue;
        }
        // The set collapses duplicate entry names into one.
        contents.entries.insert(stat.name);
        // If several entries carry the settings name, the last one read decides settingsRead and
        // the text.
        if (std::string(stat.name) == SettingsEntry) {
            settingsRead = ReadEntry(zip.get(), index, stat.size, contents.settingsText);
        }
    }
    if (!settingsRead) {
        error = std::string("no readable ") + SettingsEntry + " in the package";
        return false;
    }
    return true;
}

}  // namespace pack

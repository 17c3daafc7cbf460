/*
 * Writes one cache file so that it appears whole or not at all. The body is scrambled in place,
 * written to a temporary file next to the target, and then renamed over the target.
 */
#include "cache/CacheFile.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cache/ScrambleHead.h"
#include "support/Stream.h"
#include "support/Utf8.h"

namespace cache {

namespace {

// Unique within the process; the process id keeps two processes sharing a cache apart.
std::wstring TemporaryPathFor(const std::wstring& path) {
    // The counter is atomic, so writers on several threads never get the same number.
    static std::atomic<unsigned> counter{0};
    return path + L"." + std::to_wstring(getpid()) + L"-" + std::to_wstring(++counter) + L".part";
}

bool WriteWhole(const std::wstring& path, const std::vector<uint8_t>& body) {
    hoplib::stream::CFileStream file(path, hoplib::stream::ModeCreateNew);
    if (file.Handle() < 0) {
        return false;
    }
    // An empty body gives an empty file; otherwise every byte must be written.
    return body.empty() || file.Write(body.data(), static_cast<int64_t>(body.size())) ==
                               static_cast<int64_t>(body.size());
}

}  // namespace

bool WriteCacheFile(const std::wstring& path, std::vector<uint8_t>& body) {
    if (path.empty()) {
        return false;
    }
    std::filesystem::path target(hoplib::string::WideToUtf8(path));
    std::error_code error;
    if (target.has_parent_path()) {
        // A failure here is not checked; writing the temporary file then fails and reports it.
        std::filesystem::create_directories(target.parent_path(), error);
    }
    ScrambleHead(body.data(), body.size());
    std::wstring temporary = TemporaryPathFor(path);
    std::string temporaryNarrow = hoplib::string::WideToUtf8(temporary);
    if (!WriteWhole(temporary, body)) {
        std::remove(temporaryNarrow.c_str());
        return false;
    }
    // On POSIX, rename replaces an existing target in one step, so readers see either the old file
    // or the new one.
    if (std::rename(temporaryNarrow.c_str(), target.c_str()) != 0) {
        std::remove(temporaryNarrow.c_str());
        return false;
    }
    return true;
}

}  // namespace cache

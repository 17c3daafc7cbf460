#include "app/CacheFolder.h"

#include <filesystem>
#include <system_error>

namespace app {

namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string CacheBase(const std::string& executableFolder, const std::string& desktopFolder,
                      bool executableFolderWritable, const std::string& userCacheFolder) {
    if (EqualIgnoringCase(executableFolder, desktopFolder) || !executableFolderWritable) {
        return userCacheFolder + "/";
    }
    return executableFolder + "/";
}

std::string PrepareCacheFolder(const std::string& base, const std::string& spid) {
    std::string folder = base + spid + "/";
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    return std::filesystem::is_directory(folder, code) ? folder : std::string();
}

}  // namespace app

/*
 * Decides where the launcher's cache lives and creates it. CacheBase picks the executable's folder
 * or the user cache folder, PrepareCacheFolder adds the spid and makes every missing folder, and
 * CacheFolderFailureText builds the message for a failure. The chosen base is passed on, so a
 * folder that is made is always base + spid + '/'.
 */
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
        // Only ASCII A–Z are folded; bytes of multibyte UTF-8 characters must match exactly.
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
    // Example: "/home/u/Desktop" against "/home/U/desktop" folds equal, so the user cache folder
    // is used; paths are not normalised, so a final '/' on one side alone makes the sizes differ.
    if (EqualIgnoringCase(executableFolder, desktopFolder) || !executableFolderWritable) {
        return userCacheFolder + "/";
    }
    return executableFolder + "/";
}

std::string PrepareCacheFolder(const std::string& base, const std::string& spid,
                               std::error_code& error) {
    std::string folder = base + spid + "/";
    error.clear();
    // Failure is reported through error rather than thrown; the directory test afterwards decides
    // the result, so an already existing folder still succeeds and error is cleared.
    std::filesystem::create_directories(folder, error);
    std::error_code statError;
    if (std::filesystem::is_directory(folder, statError)) {
        error.clear();
        return folder;
    }
    // Creation reported nothing but the path is not a directory, for example an existing file: the
    // stat error or not_a_directory still gives the caller a reason.
    if (!error) {
        error = statError ? statError : std::make_error_code(std::errc::not_a_directory);
    }
    return std::string();
}

std::string CacheFolderFailureText(const std::string& folder, const std::error_code& error) {
    return "无法创建缓存文件夹：" + folder + "（" + error.message() + "）";
}

}  // namespace app

/*
 * Decides before a self-update whether the executable's folder allows a new file to be put under
 * its name, and logs at progress level when it does not.
 */
#include "update/ReplaceableExecutable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/Log.h"

namespace update {

namespace {

bool FolderTakesReplacement(const std::string& folder, const std::string& executablePath) {
    // Write access lets an entry be added or removed, and search access lets it be reached by
    // name; without both, no replacement can be made.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        return false;
    }
    struct stat folderStat {};
    struct stat fileStat {};
    if (stat(folder.c_str(), &folderStat) != 0 || stat(executablePath.c_str(), &fileStat) != 0) {
        return false;
    }
    // In a sticky folder only the owner of the folder or of the entry may replace the entry.
    const uid_t user = geteuid();
    return (folderStat.st_mode & S_ISVTX) == 0 || user == 0 || folderStat.st_uid == user ||
           fileStat.st_uid == user;
}

}  // namespace

bool CanReplaceExecutable(const std::string& executablePath) {
    const std::string folder = std::filesystem::path(executablePath).parent_path().string();
    if (FolderTakesReplacement(folder, executablePath)) {
        return true;
    }
    hoplib::Log(hoplib::LogLevelProgress, L"self-update skipped: %s is not writable",
                folder.c_str());
    return false;
}

}  // namespace update

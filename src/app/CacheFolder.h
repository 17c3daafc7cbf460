#pragma once

#include <string>
#include <system_error>

namespace app {

// Where the cache folder lies: the executable's folder, or the user's cache folder when the
// executable sits directly in the desktop folder (compared without regard to ASCII case) or its
// folder cannot be written. Folders are given without a final '/'; the result ends in '/'.
std::string CacheBase(const std::string& executableFolder, const std::string& desktopFolder,
                      bool executableFolderWritable, const std::string& userCacheFolder);

// base + spid + '/', every missing folder along it created. Empty when it cannot be made, with
// the reason in error.
std::string PrepareCacheFolder(const std::string& base, const std::string& spid,
                               std::error_code& error);

// What the user is told when the cache folder cannot be made.
std::string CacheFolderFailureText(const std::string& folder, const std::error_code& error);

}  // namespace app

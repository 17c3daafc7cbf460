#pragma once

#include <string>

namespace app {

// Where the cache folder lies: the executable's folder, or the user's cache folder when the
// executable sits directly in the desktop folder (compared without regard to ASCII case) or its
// folder cannot be written. Folders are given without a final '/'; the result ends in '/'.
std::string CacheBase(const std::string& executableFolder, const std::string& desktopFolder,
                      bool executableFolderWritable, const std::string& userCacheFolder);

// base + spid + '/', every missing folder along it created. Empty when it cannot be made.
std::string PrepareCacheFolder(const std::string& base, const std::string& spid);

}  // namespace app

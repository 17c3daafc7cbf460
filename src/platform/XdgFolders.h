#pragma once

#include <string>

namespace platform {

// The user's desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs, else $HOME/Desktop. No final '/'.
std::string DesktopFolder();
// $XDG_CACHE_HOME, else ~/.cache. No final '/'.
std::string CacheHome();
// $XDG_CONFIG_HOME, else ~/.config. No final '/'.
std::string ConfigHome();
// $XDG_DATA_HOME, else ~/.local/share. No final '/'.
std::string DataHome();

}  // namespace platform

#pragma once

#include <string>

namespace platform {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string XdgConfigHome();

// The user's desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs in the config folder, else
// ~/Desktop. No trailing slash.
std::string XdgDesktopDir();

// The client's own folder in the config folder, where its settings files live.
std::string ClientConfigDir();

}  // namespace platform

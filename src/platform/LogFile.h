#pragma once

#include <string>

namespace platform {

// Where the client's log goes when LAUNCHER_LOG is set: "1" means
// $XDG_STATE_HOME/launcher/launcher.log (default ~/.local/state/launcher/launcher.log); any other
// non-empty value is a file path. Empty when logging is off.
std::string LogFilePathFromEnvironment();

// Installs the log sink writing to path (folders created). false when the file cannot be opened.
bool InstallLogFile(const std::string& path);

}  // namespace platform

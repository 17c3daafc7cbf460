#pragma once

#include <functional>
#include <string>

namespace app {

// Feature-control value for a browser major version: none (0) up to 7, 8000, 9000, 10000, and
// 10001 above 10. The major version is the leading decimal number of the text.
uint32_t BrowserEmulationValue(const std::string& versionText);

// Shows a message (text, title) to the user.
using DesktopMessageFn = std::function<void(const std::string& text, const std::string& title)>;

// Writes the emulation value for the web engine's version under the executable's file name.
// An unreadable version is reported and skipped. The value changes nothing here, so a store that
// cannot be written is only logged and start-up goes on.
void SetBrowserEmulation(const std::string& engineVersion, const std::string& executableName,
                         const DesktopMessageFn& showMessage);
// False (logged) when the store cannot be written.
bool SetFeatureValue(const std::string& feature, uint32_t value, const std::string& valueName);

// Whether a launcher file in the folder starts the target (compared exactly).
bool FindShortcutTo(const std::string& target, const std::string& folder);
// Writes a launcher file for the target; failures are silent.
void CreateShortcut(const std::string& target, const std::string& shortcutPath);

// Puts a launcher for the executable on the desktop unless it runs from the desktop folder itself
// or one exists. Named after initname, else the executable's name less its last extension.
void EnsureDesktopShortcut(const std::string& executablePath, const std::string& desktopFolder,
                           const std::string& initname);

}  // namespace app

/*
 * Loads launcher settings from an INI file for the launcher tests.
 */
#include "RecordingHost.h"

#include <fstream>
#include <sstream>

namespace launcher_test {

settings::LauncherSettings SettingsFromFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    settings::IniReader ini;
    settings::LauncherSettings loaded;
    // A file that does not parse yields default settings.
    if (ini.Load(text.str())) {
        settings::ReadLauncherSettings(ini, loaded);
    }
    return loaded;
}

}  // namespace launcher_test

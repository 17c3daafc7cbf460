/*
 * Decides where config.ini is read from and written to, and reads its start-with-the-desktop flag.
 * CurrentConfigIniPlaces gathers the facts about the running client, and ConfigIniPath chooses
 * between the executable's folder and the client's config folder from them.
 */
#include "gamelogic/ConfigIni.h"

#include "desktop/FolderWritable.h"
#include "desktop/XdgUserDirs.h"
#include "ini/IniReader.h"
#include "platform/ExecutablePath.h"
#include "platform/IniValueFile.h"

namespace game {

namespace {

// Only '/' is treated as a separator: "/a/b" gives "/a", and "client" gives an empty string.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string ConfigIniPath(const ConfigIniPlaces& places) {
    const std::string folder = FolderOf(places.executablePath);
    // The desktop folder is compared as an exact string, so a different spelling of the same
    // folder does not match.
    if (folder == places.desktopDir || !places.executableDirWritable) {
        return places.clientConfigDir + "/config.ini";
    }
    return folder + "/config.ini";
}

ConfigIniPlaces CurrentConfigIniPlaces() {
    ConfigIniPlaces places;
    places.executablePath = platform::ExecutablePath();
    places.desktopDir = platform::XdgDesktopDir();
    places.clientConfigDir = platform::ClientConfigDir();
    // Writability is probed on disk, so each call of the no-argument ConfigIniPath checks it
    // again.
    places.executableDirWritable = platform::FolderWritable(FolderOf(places.executablePath));
    return places;
}

std::string ConfigIniPath() {
    return ConfigIniPath(CurrentConfigIniPlaces());
}

bool ReadAutoBoot(const std::string& configIniPath) {
    const auto value = platform::IniValueFile(configIniPath).Read(SetupSection, AutoBootKey);
    // A missing key is off; otherwise the value's leading integer decides, so "2" counts as on and
    // "0" as off.
    return value && settings::ReadLeadingInt(value->c_str()) >= 1;
}

}  // namespace game

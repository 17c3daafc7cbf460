#pragma once

#include <string>

namespace game {

// Where config.ini lives: beside the executable, except when the executable sits in the desktop
// folder or in a folder the user cannot write (an installed client); then in the client's config
// folder. The same path serves reading and writing.
struct ConfigIniPlaces {
    std::string executablePath;
    std::string desktopDir;
    std::string clientConfigDir;
    bool executableDirWritable = true;
};

std::string ConfigIniPath(const ConfigIniPlaces& places);

// The places of the running client.
ConfigIniPlaces CurrentConfigIniPlaces();
std::string ConfigIniPath();

// The start-with-the-desktop flag of config.ini: "AutoBoot" of "Setup" at least 1; missing is 0.
bool ReadAutoBoot(const std::string& configIniPath);

constexpr char SetupSection[] = "Setup";
constexpr char AutoBootKey[] = "AutoBoot";

}  // namespace game

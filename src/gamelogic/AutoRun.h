#pragma once

#include <string>

namespace game {

// The argument with which a client started at log-in starts hidden in the notification area.
constexpr char AutoRunArgument[] = "/autorun";

// Everything starting with the desktop touches: the registry store's Run value, the desktop's
// autostart entry and config.ini.
struct AutoRunPlaces {
    std::string executablePath;
    std::string configIniPath;
    std::string registryStorePath;
    std::string autostartDir;
};

AutoRunPlaces CurrentAutoRunPlaces();

// The Run value's name (the executable's name without folder and extension) and data (the quoted
// executable path and the argument).
std::string AutoRunValueName(const std::string& executablePath);
std::string AutoRunCommand(const std::string& executablePath);

// Turns starting with the desktop off when autoBoot is set, else on: the Run value, the autostart
// entry and "AutoBoot" change together. Failures to write are ignored; the result, the new flag,
// follows the user's choice regardless.
bool ToggleAutoRun(bool autoBoot, const AutoRunPlaces& places);

}  // namespace game

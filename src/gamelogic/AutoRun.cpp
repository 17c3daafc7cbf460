/*
 * Turns starting at log-in on or off in three places together: a Run value in the INI-backed
 * registry store, a desktop autostart entry and the AutoBoot flag in config.ini.
 * CurrentAutoRunPlaces gathers the paths of the running client, and ToggleAutoRun writes all three
 * places from them. The Run value's name is the executable's stem, and its data is the quoted path
 * followed by the argument.
 */
#include "gamelogic/AutoRun.h"

#include <filesystem>

#include "desktop/AutostartEntry.h"
#include "gamelogic/ConfigIni.h"
#include "platform/ExecutablePath.h"
#include "platform/IniValueFile.h"
#include "platform/RegistryStore.h"
#include "support/Log.h"

namespace game {

AutoRunPlaces CurrentAutoRunPlaces() {
    AutoRunPlaces places;
    places.executablePath = platform::ExecutablePath();
    places.configIniPath = ConfigIniPath();
    places.registryStorePath = platform::RegistryStorePath();
    places.autostartDir = platform::AutostartDir();
    return places;
}

// "/opt/game/Client.exe" gives "Client".
std::string AutoRunValueName(const std::string& executablePath) {
    return std::filesystem::path(executablePath).stem().string();
}

// "/opt/game/client" gives "\"/opt/game/client\" /autorun"; the quotes keep a path with spaces as
// a single word.
std::string AutoRunCommand(const std::string& executablePath) {
    return "\"" + executablePath + "\" " + AutoRunArgument;
}

// autoBoot is the current state: true removes the Run value and the autostart entry and writes
// "0", false writes both and "1".
bool ToggleAutoRun(bool autoBoot, const AutoRunPlaces& places) {
    const std::string name = AutoRunValueName(places.executablePath);
    platform::IniValueFile store(places.registryStorePath);
    platform::IniValueFile configIni(places.configIniPath);
    // Every place is written even when an earlier one fails.
    bool runValue = false;
    bool autostart = false;
    bool flag = false;
    if (autoBoot) {
        runValue = store.Remove(platform::CurrentUserRunKey, name);
        autostart = platform::RemoveAutostartEntry(places.autostartDir, name);
        flag = configIni.Write(SetupSection, AutoBootKey, "0");
    } else {
        runValue =
            store.Write(platform::CurrentUserRunKey, name, AutoRunCommand(places.executablePath));
        autostart = platform::WriteAutostartEntry(places.autostartDir, name, places.executablePath,
                                                  {AutoRunArgument});
        flag = configIni.Write(SetupSection, AutoBootKey, "1");
    }
    // The combined outcome is only logged and never changes the returned value.
    const bool stored = runValue && autostart && flag;
    if (!stored) {
        hoplib::Log(2, L"start with the desktop: not every place could be written");
    }
    // The result is the new flag: on becomes off and off becomes on, whether or not the writes
    // succeeded.
    return !autoBoot;
}

}  // namespace game

/*
 * Checks ToggleAutoRun, which turns start-with-the-desktop on or off in three places together: a
 * run value in an INI-backed registry store, an XDG autostart .desktop entry, and the AutoBoot
 * flag in config.ini. It takes the current state and returns the new one, so passing its result
 * back in toggles again. The fixture points HOME and XDG_CONFIG_HOME into a temporary folder
 * before any paths are computed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "GameTestSupport.h"
#include "desktop/AutostartEntry.h"
#include "gamelogic/AutoRun.h"
#include "gamelogic/ConfigIni.h"
#include "platform/IniValueFile.h"
#include "platform/RegistryStore.h"
#include "testing/LogRecorder.h"

using namespace game;
using gametest::ReadText;
using gametest::ScopedEnv;
using gametest::TempFolder;
using gametest::WriteText;

namespace fs = std::filesystem;

namespace {

// A client in a folder of its own, with HOME and the XDG config folder in a temporary folder.
class AutoRunTest : public ::testing::Test {
protected:
    TempFolder home;
    ScopedEnv homeEnv{"HOME", home.Path()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", home / "config"};
    // Members start in declaration order, so the environment overrides above are already set when
    // CurrentAutoRunPlaces reads them. Moving this above them would send the store and entry to
    // the real config folder.
    AutoRunPlaces places = [this] {
        AutoRunPlaces p = CurrentAutoRunPlaces();
        // A space and non-ASCII characters in the path exercise the quoting in the run value and
        // the Exec line.
        p.executablePath = home / "games/My Game/神话";
        p.configIniPath = home / "games/My Game/config.ini";
        return p;
    }();
    const std::string entry = home / "config/autostart/神话.desktop";
    const std::string store = home / "config/launcher/registry.ini";
};

TEST_F(AutoRunTest, PlacesComeFromTheXdgConfigFolder) {
    EXPECT_EQ(places.registryStorePath, store);
    EXPECT_EQ(places.autostartDir, home / "config/autostart");
}

TEST_F(AutoRunTest, OnWritesTheRunValueTheAutostartEntryAndTheFlag) {
    // false is the current state, so this turns autorun on and returns true.
    EXPECT_TRUE(ToggleAutoRun(false, places));

    EXPECT_EQ(platform::IniValueFile(store).Read(platform::CurrentUserRunKey, "神话"),
              "\"" + home / "games/My Game/神话" + "\" /autorun");
    EXPECT_EQ(ReadText(entry),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=神话\n"
              "Exec=\"" +
                  home / "games/My Game/神话" +
                  "\" /autorun\n"
                  "X-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(ReadAutoBoot(places.configIniPath));
}

TEST_F(AutoRunTest, TogglingTwiceLeavesNothingBehind) {
    // On then off again must remove the entry, remove the store file itself once it is empty, and
    // set AutoBoot to "0" rather than leave it out.
    EXPECT_FALSE(ToggleAutoRun(ToggleAutoRun(false, places), places));

    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(fs::exists(store));
    EXPECT_FALSE(ReadAutoBoot(places.configIniPath));
    EXPECT_EQ(platform::IniValueFile(places.configIniPath).Read("Setup", "AutoBoot"), "0");
    // No ".tmp" file may be left anywhere under the temporary home.
    for (const auto& file : fs::recursive_directory_iterator(home.Path())) {
        EXPECT_FALSE(file.path().extension() == ".tmp") << file.path();
    }
}

TEST_F(AutoRunTest, OtherStoreValuesStay) {
    platform::IniValueFile registry(store);
    ASSERT_TRUE(registry.Write(platform::CurrentUserRunKey, "other", "\"/opt/other\""));
    ASSERT_TRUE(registry.Write("Software\\Emulation", "Launcher", "102"));

    // Removing its own run value must not rewrite or drop other values under the same key or other
    // keys.
    ToggleAutoRun(ToggleAutoRun(false, places), places);

    EXPECT_EQ(registry.Read(platform::CurrentUserRunKey, "other"), "\"/opt/other\"");
    EXPECT_EQ(registry.Read(platform::CurrentUserRunKey, "神话"), std::nullopt);
    EXPECT_EQ(registry.Read("Software\\Emulation", "Launcher"), "102");
}

TEST_F(AutoRunTest, TheFlagFollowsTheChoiceWhenAPlaceCannotBeWritten) {
    // A plain file where the autostart folder belongs makes the entry impossible to write. The
    // toggle still reports on, logs it, and writes the flag and the run value.
    WriteText(home / "config/autostart", "a file where the folder should be");
    testsupport::LogRecorder log;
    EXPECT_TRUE(ToggleAutoRun(false, places));
    EXPECT_TRUE(log.Contains(L"start with the desktop"));
    EXPECT_TRUE(ReadAutoBoot(places.configIniPath));
    EXPECT_TRUE(platform::IniValueFile(store).Read(platform::CurrentUserRunKey, "神话"));
    EXPECT_FALSE(ToggleAutoRun(true, places));
    EXPECT_FALSE(fs::exists(store));
}

// The program is always quoted. Inside the quotes, '"', '`', '$' and '\' get a backslash, and '%'
// is doubled. An argument is quoted only when it needs it, so "/autorun" stays bare while "a b"
// and "%f" are quoted.
TEST(DesktopExecLine, QuotesWhatAShellOrTheLauncherWouldReadOtherwise) {
    const struct {
        std::string program;
        std::vector<std::string> arguments;
        const char* expected;
    } cases[] = {
        {"/opt/game/Launcher", {"/autorun"}, "\"/opt/game/Launcher\" /autorun"},
        {"/home/p/My Game/L", {}, "\"/home/p/My Game/L\""},
        {"/p/a\"b`c$d\\e", {}, "\"/p/a\\\"b\\`c\\$d\\\\e\""},
        {"/p/100%", {"a b", "%f"}, "\"/p/100%%\" \"a b\" \"%%f\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::DesktopExecLine(c.program, c.arguments), c.expected) << c.program;
    }
    // The entry's string escaping comes on top: a backslash is doubled once more.
    TempFolder folder;
    // Exec quoting turns one backslash into two, and the entry's escaping doubles that to the four
    // checked below.
    ASSERT_TRUE(platform::WriteAutostartEntry(folder.Path(), "x", "/p/a\\b", {}));
    EXPECT_NE(
        ReadText(platform::AutostartEntryPath(folder.Path(), "x")).find("Exec=\"/p/a\\\\\\\\b\"\n"),
        std::string::npos);
}

}  // namespace

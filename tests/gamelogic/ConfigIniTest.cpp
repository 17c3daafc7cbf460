/*
 * Checks where config.ini is placed, how the desktop and config folders are found from the
 * environment and the user-dirs file, and how the auto-boot flag is read from the ini. A fixture
 * points HOME and XDG_CONFIG_HOME at a fresh temporary folder, so the lookups see only files the
 * tests write.
 */
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "desktop/XdgUserDirs.h"
#include "gamelogic/ConfigIni.h"

using namespace game;
using gametest::ScopedEnv;
using gametest::TempFolder;
using gametest::WriteText;

namespace {

TEST(ConfigIniPath, BesideTheExecutableUnlessOnTheDesktopOrNotWritable) {
    // The config folder is used only when the executable sits directly in the desktop folder or
    // its folder is not writable. A subfolder of the desktop, or a sibling whose name merely
    // starts with Desktop, keeps the file beside the executable.
    const struct {
        const char* executable;
        bool writable;
        const char* expected;
    } cases[] = {
        {"/home/p/games/Launcher", true, "/home/p/games/config.ini"},
        {"/home/p/Desktop/Launcher", true, "/home/p/.config/launcher/config.ini"},
        {"/home/p/Desktop/sub/Launcher", true, "/home/p/Desktop/sub/config.ini"},
        {"/home/p/Desktop2/Launcher", true, "/home/p/Desktop2/config.ini"},
        {"/usr/games/Launcher", false, "/home/p/.config/launcher/config.ini"},
    };
    for (const auto& c : cases) {
        const ConfigIniPlaces places{c.executable, "/home/p/Desktop", "/home/p/.config/launcher",
                                     c.writable};
        EXPECT_EQ(ConfigIniPath(places), c.expected) << c.executable;
    }
}

// Members are built in declaration order, so the folder exists before HOME points at it, and the
// variables are restored before the folder is removed.
class DesktopFolderTest : public ::testing::Test {
protected:
    TempFolder home;
    ScopedEnv homeEnv{"HOME", home.Path()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", home / "cfg"};
};

TEST_F(DesktopFolderTest, ComesFromUserDirsElseHomeDesktop) {
    // With no user-dirs file yet, the desktop defaults to HOME/Desktop.
    EXPECT_EQ(platform::XdgDesktopDir(), home / "Desktop");

    // The line is read after trimming spaces, $HOME is expanded and a trailing slash is dropped. A
    // relative path, a commented line or a different key leaves the default.
    const struct {
        const char* line;
        std::string expected;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/桌面\"", home / "桌面"},
        {"  XDG_DESKTOP_DIR=\"/data/desk/\"  ", "/data/desk"},
        {"XDG_DESKTOP_DIR=\"$HOME\"", home.Path()},
        {"XDG_DESKTOP_DIR=\"relative/desk\"", home / "Desktop"},
        {"# XDG_DESKTOP_DIR=\"/commented\"", home / "Desktop"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/dl\"", home / "Desktop"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the file, so only its own line is seen.
        WriteText(home / "cfg/user-dirs.dirs",
                  std::string("# written by a test\n") + c.line + "\n");
        EXPECT_EQ(platform::XdgDesktopDir(), c.expected) << c.line;
    }
}

TEST_F(DesktopFolderTest, AnExecutableOnTheDesktopKeepsConfigIniInTheConfigFolder) {
    WriteText(home / "cfg/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    // The desktop comes from the user-dirs file, and the client config folder is XDG_CONFIG_HOME
    // plus launcher.
    ConfigIniPlaces places = CurrentConfigIniPlaces();
    EXPECT_EQ(places.desktopDir, home / "Schreibtisch");
    EXPECT_EQ(places.clientConfigDir, home / "cfg/launcher");
    places.executablePath = home / "Schreibtisch/Launcher";
    EXPECT_EQ(ConfigIniPath(places), home / "cfg/launcher/config.ini");
}

TEST_F(DesktopFolderTest, ARelativeConfigHomeIsIgnored) {
    ScopedEnv relative("XDG_CONFIG_HOME", "cfg");
    // A relative XDG_CONFIG_HOME is skipped in favour of HOME/.config.
    EXPECT_EQ(platform::XdgConfigHome(), home / ".config");
}

TEST(ReadAutoBoot, AtLeastOneIsOn) {
    TempFolder folder;
    const std::string path = folder / "config.ini";
    EXPECT_FALSE(ReadAutoBoot(path));  // no file
    // Any integer other than zero turns it on, while a non-numeric value or a missing key counts
    // as off. Section and key names match regardless of case, and spaces around the equals sign
    // are allowed.
    const struct {
        const char* text;
        bool on;
    } cases[] = {
        {"[Setup]\nAutoBoot=1\n", true},  {"[Setup]\nAutoBoot=7\n", true},
        {"[Setup]\nAutoBoot=0\n", false}, {"[Setup]\nAutoBoot=yes\n", false},
        {"[Setup]\nOther=1\n", false},    {"[setup]\nautoboot = 2\n", true},
    };
    for (const auto& c : cases) {
        WriteText(path, c.text);
        EXPECT_EQ(ReadAutoBoot(path), c.on) << c.text;
    }
}

}  // namespace

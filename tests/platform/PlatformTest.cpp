/*
 * Tests the Linux platform layer. It covers the URL opener's stderr seam, the INI-backed registry
 * store, atomic INI writes, the XDG desktop folder and desktop entries. The TempHome fixture
 * points XDG_CONFIG_HOME at a fresh temporary directory for each test. Every configuration file
 * the code writes therefore lands there, and is removed afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/DesktopEntry.h"
#include "platform/IniValueFile.h"
#include "platform/RegistryStore.h"
#include "platform/UrlOpener.h"
#include "platform/XdgFolders.h"

namespace {

namespace fs = std::filesystem;

class TempHome : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "launcher-platform-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the string in place, so pattern then holds the created
        // path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
    }
    void TearDown() override {
        // Unset before removal, so later tests do not see a configuration folder that no longer
        // exists.
        unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(m_root);
    }
    fs::path m_root;
};

// Everything written to standard error while the action runs.
template <typename Action>
std::string CaptureStderr(Action action) {
    // Flushing first keeps output buffered before the redirect from landing in the pipe.
    std::fflush(stderr);
    const int saved = dup(2);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        // If the pipe cannot be made, the action is not run at all.
        return {};
    }
    // Descriptor 2 now writes into the pipe, and the extra write end is closed.
    dup2(pipeEnds[1], 2);
    close(pipeEnds[1]);
    action();
    std::fflush(stderr);
    // Restoring descriptor 2 closes the last write end of the pipe, so the reads below end at end
    // of file.
    dup2(saved, 2);
    close(saved);
    std::string text;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    return text;
}

TEST(UrlOpenerTest, StderrSeamPrintsTheAddressInsteadOfOpeningIt) {
    // With this variable set to "stderr", OpenUrl prints "open", a tab and the address instead of
    // opening it.
    setenv("LAUNCHER_OPEN_URL", "stderr", 1);
    const std::string printed =
        CaptureStderr([] { platform::OpenUrl("http://127.0.0.1:1/pay.html?a=1&b=2"); });
    unsetenv("LAUNCHER_OPEN_URL");
    EXPECT_EQ(printed, "open\thttp://127.0.0.1:1/pay.html?a=1&b=2\n");
}

TEST_F(TempHome, RegistryStoreKeepsOtherKeysAndReplacesValues) {
    platform::RegistryKey first;
    ASSERT_TRUE(first.Create("Software\\A"));
    ASSERT_TRUE(first.SetDword("client", 8000));
    platform::RegistryKey second;
    ASSERT_TRUE(second.Create("Software\\B"));
    ASSERT_TRUE(second.SetDword("client", 1));
    // Rewriting a value in A must leave B's entry alone.
    ASSERT_TRUE(first.SetDword("client", 10001));
    EXPECT_EQ(first.GetDword("client"), 10001u);
    EXPECT_EQ(second.GetDword("client"), 1u);
    EXPECT_EQ(first.GetDword("other"), std::nullopt);
    // The store lives under XDG_CONFIG_HOME, in launcher/registry.ini.
    EXPECT_EQ(platform::RegistryStorePath(), (m_root / "config/launcher/registry.ini").string());

    // One file, one format: text values of the same store (the Run key) and the numbers above
    // read and write each other's entries.
    platform::IniValueFile store(platform::RegistryStorePath());
    ASSERT_TRUE(store.Write(platform::CurrentUserRunKey, "神话", "\"/opt/My Game/神话\" /autorun"));
    EXPECT_EQ(store.Read("Software\\A", "client"), "10001");
    ASSERT_TRUE(store.Write("Software\\B", "client", "7"));
    EXPECT_EQ(second.GetDword("client"), 7u);
    ASSERT_TRUE(first.SetDword("client", 9000));
    EXPECT_EQ(store.Read(platform::CurrentUserRunKey, "神话"), "\"/opt/My Game/神话\" /autorun");
    std::ifstream file(platform::RegistryStorePath());
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    // A key becomes a [section] line and a number becomes a name=value line in decimal.
    EXPECT_NE(text.find("[Software\\A]\nclient=9000\n"), std::string::npos) << text;
}

TEST_F(TempHome, RegistryStoreThatCannotBeReadOpensNoKey) {
    // A directory at the store's path makes reading fail, so neither Create nor SetDword succeeds.
    fs::create_directories(m_root / "config/launcher/registry.ini");  // a folder, not a file
    platform::RegistryKey key;
    EXPECT_FALSE(key.Create("Software\\A"));
    EXPECT_FALSE(key.SetDword("client", 1));
}

TEST_F(TempHome, IniValueFileFailedWriteKeepsTheOldFile) {
    platform::IniValueFile file((m_root / "config.ini").string());
    ASSERT_TRUE(file.Write("Setup", "AutoBoot", "1"));
    std::ifstream before(file.Path());
    const std::string text((std::istreambuf_iterator<char>(before)), {});
    // The temporary file cannot be made.
    fs::create_directory(file.Path() + ".tmp" + std::to_string(getpid()));
    EXPECT_FALSE(file.Write("Setup", "AutoBoot", "0"));
    std::ifstream after(file.Path());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), text);
    EXPECT_EQ(file.Read("Setup", "AutoBoot"), "1");
}

TEST_F(TempHome, DesktopFolderComesFromUserDirs) {
    const std::string home = getenv("HOME") != nullptr ? getenv("HOME") : ".";
    // Without a user-dirs file, the folder is Desktop in HOME.
    EXPECT_EQ(platform::DesktopFolder(), home + "/Desktop");
    fs::create_directories(m_root / "config");
    // $HOME is expanded and the trailing slash dropped, which gives HOME/Schreibtisch.
    std::ofstream(m_root / "config/user-dirs.dirs")
        << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch/\"\n";
    EXPECT_EQ(platform::DesktopFolder(), home + "/Schreibtisch");
}

TEST_F(TempHome, DesktopEntryTargetSurvivesQuotingOfOddPaths) {
    for (const std::string target :
         {"/opt/my game/Launcher", "/opt/a\"b$c`d\\e/Launcher", "/opt/plain/Launcher"}) {
        const fs::path entry = m_root / "entry.desktop";
        ASSERT_TRUE(platform::WriteDesktopEntry(target, entry.string()));
        EXPECT_EQ(platform::DesktopEntryTarget(entry.string()), target);
        // The entry is written with the owner's execute bit set.
        EXPECT_TRUE((fs::status(entry).permissions() & fs::perms::owner_exec) != fs::perms::none);
    }
}

}  // namespace

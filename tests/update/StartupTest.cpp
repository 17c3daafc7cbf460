/*
 * Starts packaged clients in a sandbox and checks what start-up does: which start path firstUrl
 * and the arguments choose, the removal of update leftovers, where the cache folder and the
 * desktop shortcut go, the browser emulation entry in the store, and the failure when the cache
 * folder cannot be made. RunUntil runs one start and returns its exit code, log and standard
 * error. A start counts as staying up when the client is still running StaysUpMs after the awaited
 * log line.
 */
#include <gtest/gtest.h>

#include "ClientSandbox.h"
#include "platform/DesktopEntry.h"

namespace {

using namespace updatetest;

// Nothing listens on port 1, so a client that goes to the game keeps asking and stays up.
constexpr const char* DeadGameServer = "http://127.0.0.1:1/serverinfo.xml";
// The launcher window stays open until the player closes it or starts the game.
constexpr const char* LauncherShown = "launcher window shown";
// How long a run is waited for after its log line; no exit code by then means the client stayed
// up.
constexpr int StaysUpMs = 300;

struct StartRun {
    // Empty when the client was still running at the end of the wait.
    std::optional<int> exitCode;
    std::string log;
    std::string err;
};

// Runs the client until it logs the text or ends; a client still running then is ended.
StartRun RunUntil(const ClientSandbox& sandbox, const fs::path& client,
                  const std::vector<std::string>& arguments, const std::string& text,
                  int exitWaitMs = 3000) {
    // Log and error capture are removed first, so a match cannot come from an earlier run in the
    // same sandbox.
    fs::remove(sandbox.LogPath());
    const fs::path err = sandbox.Root() / "err.txt";
    fs::remove(err);
    ClientProcess process(client, arguments, sandbox.Environment(false), err);
    StartRun run;
    // The result is not checked: a client that ends without the text still has its exit code read,
    // and the callers check the log themselves.
    WaitForText(sandbox.LogPath(), text);
    run.exitCode = process.Wait(exitWaitMs);
    run.log = ReadFile(sandbox.LogPath());
    run.err = ReadFile(err);
    return run;
}

// An address in firstUrl goes to the game; "x" does the same with an address argument and opens
// the launcher without one; an empty firstUrl opens it hidden only with "/autorun" in lower case,
// since "/AUTORUN" gives hidden 0.
TEST(StartupTest, StartPathsOfTheFirstUrlSetting) {
    ClientSandbox sandbox;
    const fs::path client = sandbox.Root() / "app/Launcher";
    struct Case {
        std::string firstUrl;
        std::vector<std::string> arguments;
        std::string logged;
    };
    // Every path keeps the client up: the game keeps asking its dead server, the launcher window
    // waits for the player.
    const Case cases[] = {
        {DeadGameServer, {}, std::string("start path: game at ") + DeadGameServer},
        {"x", {DeadGameServer}, std::string("start path: game at ") + DeadGameServer},
        {"x", {}, "launcher window (translucent launcher, hidden 0)"},
        {"", {"/autorun"}, "launcher window (translucent launcher, hidden 1)"},
        {"", {"/AUTORUN"}, "launcher window (translucent launcher, hidden 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstUrl + " " + (c.arguments.empty() ? "" : c.arguments[0]));
        sandbox.Pack(client, {{"firstUrl", c.firstUrl}});
        // Launcher cases wait for LauncherShown; the others wait for their own start path line.
        const bool launcher = c.logged.rfind("launcher", 0) == 0;
        StartRun run =
            RunUntil(sandbox, client, c.arguments, launcher ? LauncherShown : c.logged, StaysUpMs);
        EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log;
        // Only the launcher cases may show the launcher window.
        EXPECT_EQ(run.log.find(LauncherShown) != std::string::npos, launcher) << run.log;
        EXPECT_FALSE(run.exitCode.has_value());
        EXPECT_EQ(MessageLines(run.err), "");
    }
}

TEST(StartupTest, LeftoversGoNextToTheClientAndInTheCache) {
    ClientSandbox sandbox;
    const fs::path folder = sandbox.Root() / "app";
    const fs::path client = folder / "Launcher";
    sandbox.Pack(client, {{"firstUrl", ""}});
    // Update scripts and the back-up next to the client and in the mrvk_pzo cache; each must be
    // gone after one start.
    const fs::path leftovers[] = {folder / "Launcher_update.sh", folder / "Launcher_back_up",
                                  folder / "mrvk_pzo/Launcher_update.sh"};
    for (const fs::path& leftover : leftovers) {
        WriteFile(leftover, "old");
    }
    StartRun run = RunUntil(sandbox, client, {}, LauncherShown, StaysUpMs);
    EXPECT_FALSE(run.exitCode.has_value()) << run.log;
    for (const fs::path& leftover : leftovers) {
        EXPECT_FALSE(fs::exists(leftover)) << leftover;
    }
    // The cache folder is logged with a trailing slash.
    EXPECT_NE(run.log.find("cache folder " + (folder / "mrvk_pzo/").string()), std::string::npos);
}

TEST(StartupTest, ClientOnTheDesktopKeepsItsCacheInTheUserCacheFolder) {
    ClientSandbox sandbox;
    const fs::path client = sandbox.Desktop() / "Launcher";
    // Packed on the desktop with spid demo_cache and BoLihk set; the cache must go under the XDG
    // cache home, named by spid, instead of beside the client.
    sandbox.Pack(client, {{"firstUrl", ""}, {"spid", "demo_cache"}, {"BoLihk", "1"}});
    StartRun run = RunUntil(sandbox, client, {}, LauncherShown, StaysUpMs);
    EXPECT_FALSE(run.exitCode.has_value()) << run.log;
    EXPECT_TRUE(fs::is_directory(sandbox.CacheHome() / "demo_cache"));
    EXPECT_FALSE(fs::exists(sandbox.Desktop() / "demo_cache"));
    // Started from the desktop itself: no shortcut is made.
    for (const auto& entry : fs::directory_iterator(sandbox.Desktop())) {
        // No desktop entry of any name may appear on the desktop.
        EXPECT_NE(entry.path().extension(), ".desktop") << entry.path();
    }
}

TEST(StartupTest, BrowserEmulationValueGoesToTheStore) {
    ClientSandbox sandbox;
    const fs::path client = sandbox.Root() / "app/my.client";
    sandbox.Pack(client, {{"firstUrl", ""}, {"BoRegedit", "1"}});
    StartRun run = RunUntil(sandbox, client, {}, LauncherShown, StaysUpMs);
    EXPECT_FALSE(run.exitCode.has_value()) << run.log;
    EXPECT_EQ(MessageLines(run.err), "");
    const std::string store = ReadFile(sandbox.ConfigHome() / "launcher/registry.ini");
    // The entry is keyed by the client's file name with the value 10001, in the store under the
    // config home.
    EXPECT_NE(store.find("[Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\"
                         "FEATURE_BROWSER_EMULATION]\nmy.client=10001\n"),
              std::string::npos)
        << store;

    // The value does nothing here: a store that cannot be opened is logged, and start-up goes on.
    WriteFile(sandbox.Root() / "not-a-folder", "");
    const fs::path err = sandbox.Root() / "err2.txt";
    std::vector<std::string> environment = sandbox.Environment(false);
    // XDG_CONFIG_HOME names a plain file, so the store cannot be made there.
    environment.push_back("XDG_CONFIG_HOME=" + (sandbox.Root() / "not-a-folder").string());
    fs::remove(sandbox.LogPath());
    ClientProcess unstored(client, {}, environment, err);
    EXPECT_TRUE(WaitForText(sandbox.LogPath(), LauncherShown)) << ReadFile(sandbox.LogPath());
    // Still running after StaysUpMs: the failed write did not stop start-up.
    EXPECT_FALSE(unstored.Wait(StaysUpMs).has_value());
    const std::string log = ReadFile(sandbox.LogPath());
    EXPECT_NE(log.find("browser emulation value not stored: FEATURE_BROWSER_EMULATION cannot be "
                       "written"),
              std::string::npos)
        << log;
    EXPECT_EQ(MessageLines(ReadFile(err)), "");
}

TEST(StartupTest, ACacheFolderThatCannotBeMadeEndsTheStartWithItsPathAndReason) {
    ClientSandbox sandbox;
    const fs::path folder = sandbox.Root() / "app";
    const fs::path client = folder / "Launcher";
    sandbox.Pack(client, {{"firstUrl", DeadGameServer}});
    // A file where the cache folder belongs.
    WriteFile(folder / "mrvk_pzo", "");
    StartRun run = RunUntil(sandbox, client, {}, "无法创建缓存文件夹", 20000);
    EXPECT_EQ(run.exitCode, 1) << run.log;
    // The message box title is "启动失败" and its text names the path, with the reason after "（"; only
    // that prefix is checked.
    EXPECT_EQ(MessageLines(run.err).rfind(
                  "启动失败\t无法创建缓存文件夹：" + (folder / "mrvk_pzo").string() + "（", 0),
              0u)
        << run.err;
    // The failure ends the start before any start path is chosen.
    EXPECT_EQ(run.log.find("start path"), std::string::npos) << run.log;
}

TEST(StartupTest, DesktopShortcutIsMadeOnceAndNamed) {
    ClientSandbox sandbox;
    const fs::path client = sandbox.Root() / "app/demo.client.bin";
    sandbox.Pack(client, {{"firstUrl", ""}, {"BoLihk", "1"}, {"initname", ""}});
    RunUntil(sandbox, client, {}, LauncherShown, StaysUpMs);
    // The shortcut is named after the file name with its last extension replaced, so
    // demo.client.bin gives demo.client.desktop.
    const fs::path byFileName = sandbox.Desktop() / "demo.client.desktop";
    ASSERT_TRUE(fs::exists(byFileName));
    // DesktopEntryTarget reads which program the entry starts.
    EXPECT_EQ(platform::DesktopEntryTarget(byFileName.string()), client.string());

    // Renamed by the user: still found by its target, so no second one appears.
    fs::rename(byFileName, sandbox.Desktop() / "mine.desktop");
    // initname is now set, but the renamed entry already points at the client, so none is added.
    sandbox.Pack(client, {{"firstUrl", ""}, {"BoLihk", "1"}, {"initname", "演示在线"}});
    RunUntil(sandbox, client, {}, LauncherShown, StaysUpMs);
    int shortcuts = 0;
    for (const auto& entry : fs::directory_iterator(sandbox.Desktop())) {
        shortcuts += entry.path().extension() == ".desktop" ? 1 : 0;
    }
    EXPECT_EQ(shortcuts, 1);

    // With the entry gone, the next start makes a new one, named by the initname of the last
    // packing.
    fs::remove(sandbox.Desktop() / "mine.desktop");
    RunUntil(sandbox, client, {}, LauncherShown, StaysUpMs);
    EXPECT_EQ(platform::DesktopEntryTarget((sandbox.Desktop() / "演示在线.desktop").string()),
              client.string());
}

}  // namespace

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ClientSandbox.h"
#include "testing/ChildProcess.h"
#include "testing/FakeKeyboard.h"
#include "testing/FakePointer.h"
#include "testing/NotificationArea.h"
#include "testing/PageProcesses.h"
#include "testing/XScreen.h"

namespace {

using namespace updatetest;

// With LAUNCHER_TEST_SHOTS set, the whole screen is saved there as NAME.png.
void SaveShot(const std::string& name) {
    if (const char* folder = std::getenv("LAUNCHER_TEST_SHOTS")) {
        const std::string command =
            "import -window root '" + std::string(folder) + "/" + name + ".png' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
}

int CountOf(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// Waits until the file holds the text at least count times.
bool WaitForCount(const fs::path& path, const std::string& text, int count, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (CountOf(ReadFile(path), text) < count) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The process ids of every client that logged its start, in order.
std::vector<pid_t> StartedClients(const std::string& log) {
    std::vector<pid_t> pids;
    const std::regex start("start pid ([0-9]+)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), start);
         it != std::sregex_iterator(); ++it) {
        pids.push_back(static_cast<pid_t>(std::stol((*it)[1].str())));
    }
    return pids;
}

// A relaunched client runs in a session of its own, web engine processes included.
void EndRelaunchedClients(const std::vector<pid_t>& pids) {
    for (size_t i = 1; i < pids.size(); ++i) {
        const pid_t group = getpgid(pids[i]);
        if (group > 0 && group != getpgrp()) {
            kill(-group, SIGKILL);
        }
    }
}

// The screen point inside a skin button of the demo package, by its x setting (negative: from
// the right edge), for the window maximised over a bare X server's screen or restored to the
// smallest game size centred on it (right frame piece 6 pixels wide).
QPoint MaximisedButton(int screenWidth, int x) {
    return QPoint(screenWidth + x + 10, 7 + 10);
}
QPoint RestoredButton(int screenWidth, int screenHeight, int x) {
    const QPoint origin((screenWidth - 1024) / 2, (screenHeight - 720) / 2);
    return origin + QPoint(1024 + x - 6 + 10, 7 + 10);
}

// The demo package's buttons by their x setting.
constexpr int CloseButtonX = -34;
constexpr int MaximiseRestoreButtonX = -64;
constexpr int MinimiseButtonX = -94;
constexpr int HideButtonX = -124;
constexpr int MenuButtonX = -154;
constexpr int ReplaceableLinkButtonX = -388;
constexpr int HiddenLinkButtonX = -464;

// The packaged client against the update test server, with the game window's test movie as the
// published game movie.
class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X display";
        }
        PublishContent(ServerRoot(), ReadFile(LAUNCHER_TEST_MOVIE_DIR "/GameWindowMovie.swf"));
        ASSERT_GT(m_server.Port(), 0);
        m_settings = {{"firstUrl", "x"},
                      {"connectPort", std::to_string(FreePort())},
                      {"ipEchoUrl", m_server.Url("/ip")}};
        m_sandbox.Pack(Client(), m_settings);
    }

    // Packs the client again without this picture of the package (launcher-pack refuses that).
    void PackWithout(const std::string& entry) {
        fs::remove(m_sandbox.PackageFolder() / entry);
        m_sandbox.PackUnchecked(Client());
    }

    fs::path ServerRoot() const { return m_sandbox.Root() / "server"; }
    fs::path Client() const { return m_sandbox.Root() / "app/Launcher"; }
    fs::path Err() const { return m_sandbox.Root() / "err.txt"; }
    fs::path Log() const { return m_sandbox.LogPath(); }

    // Starts the client; an extra NAME=VALUE replaces the sandbox's own NAME.
    std::unique_ptr<ClientProcess> Start(const std::string& extraEnvironment = {}) {
        std::vector<std::string> environment = m_sandbox.Environment(true);
        if (!extraEnvironment.empty()) {
            const std::string name = extraEnvironment.substr(0, extraEnvironment.find('=') + 1);
            std::erase_if(environment,
                          [&name](const std::string& entry) { return entry.rfind(name, 0) == 0; });
            environment.push_back(extraEnvironment);
        }
        return std::make_unique<ClientProcess>(
            Client(), std::vector<std::string>{m_server.Url("/serverinfo.xml")}, environment,
            Err());
    }

    ClientSandbox m_sandbox;
    UpdateTestServer m_server{ServerRoot()};
    std::map<std::string, std::string> m_settings;
};

TEST_F(GameWindowTest, AMovieOfAnotherKeyEndsInTheStartFailureInsteadOfABrokenPlayer) {
    std::map<std::string, std::string> settings = m_settings;
    settings["aesKey"] = "another 16 bytes";
    m_sandbox.Pack(Client(), settings);
    auto client = Start();
    EXPECT_TRUE(WaitForText(
        Log(), "game movie cannot be read: not a Flash movie after decryption (check aesKey)\n",
        120000))
        << ReadFile(Log());
    EXPECT_TRUE(client->Wait(60000).has_value()) << ReadFile(Log());
    EXPECT_EQ(MessageLines(ReadFile(Err())), "启动失败\tload game main engineer error\n");
    const std::string log = ReadFile(Log());
    EXPECT_EQ(log.find("game movie loaded"), std::string::npos) << log;
}

TEST_F(GameWindowTest, WithoutItsPlayerTheClientNamesThePlacesItLookedIn) {
    if (fs::exists("/usr/share/launcher/ruffle/ruffle.js")) {
        GTEST_SKIP() << "the installed package's player would be found";
    }
    const fs::path empty = m_sandbox.Root() / "no-player";
    fs::create_directories(empty);
    auto client = Start("LAUNCHER_RUFFLE_DIR=" + empty.string());
    EXPECT_TRUE(client->Wait(120000).has_value()) << ReadFile(Log());
    const std::string boxes = MessageLines(ReadFile(Err()));
    EXPECT_EQ(boxes.rfind("启动失败\t找不到Flash播放器（ruffle.js），查找过：" + empty.string() +
                              "；" + (m_sandbox.Root() / "app/ruffle").string() + "；",
                          0),
              0u)
        << boxes;
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), '\n'), 1) << boxes;
    const std::string log = ReadFile(Log());
    EXPECT_NE(log.find("game window: the Flash player cannot start"), std::string::npos) << log;
    EXPECT_EQ(log.find("game window shown"), std::string::npos) << log;
}

TEST_F(GameWindowTest, PlaysTheCachedMovieWithTheGameParametersAndTakesItsKeys) {
    auto client = Start();
    ASSERT_TRUE(WaitForText(Log(), "game window shown", 60000)) << ReadFile(Err());
    ASSERT_TRUE(WaitForText(Log(), "game movie loaded", 120000)) << ReadFile(Log());
    // The parameters arrive whole, "&" included, and the movie's answer reaches the window.
    ASSERT_TRUE(WaitForText(Log(), "-params connectPort=", 120000)) << ReadFile(Log());
    const std::string log = ReadFile(Log());
    const size_t params = log.find("-params connectPort=");
    EXPECT_NE(log.find("&version=", params), std::string::npos) << log;
    EXPECT_LT(log.find("game movie loaded"), params);
    EXPECT_NE(log.find("movie command 3 with 1 values"), std::string::npos);

    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SaveShot("game-maximised");

    // Function keys reach the movie once it enabled them; F8 stays the window's own.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(TypeKey("F5"));
    EXPECT_TRUE(WaitForText(Log(), "-event 6:4", 20000)) << ReadFile(Log());
    ASSERT_TRUE(TypeKey("F8"));
    EXPECT_TRUE(WaitForText(Log(), "game window full screen", 20000)) << ReadFile(Log());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SaveShot("game-full-screen");
    ASSERT_TRUE(TypeKey("F8"));
    EXPECT_TRUE(WaitForText(Log(), "game window leaves full screen", 20000)) << ReadFile(Log());
    EXPECT_EQ(ReadFile(Log()).find("-event 6:7"), std::string::npos);
    EXPECT_EQ(MessageLines(ReadFile(Err())), "");
    client->Kill();
}

TEST_F(GameWindowTest, CloseButtonAsksAndCancelKeepsPlaying) {
    FakePointer pointer;
    if (!pointer.Usable()) {
        GTEST_SKIP() << "no XTEST";
    }
    auto client = Start("LAUNCHER_MESSAGEBOX_ANSWER=cancel");
    ASSERT_TRUE(WaitForText(Log(), "movie command 3", 120000)) << ReadFile(Log());
    // The demo package's close button hangs 34 pixels left of the right edge, 7 below the top,
    // over the work area of a bare X server: the whole screen.
    const auto [screenWidth, screenHeight] = XScreenSize();
    ASSERT_GT(screenHeight, 0);
    pointer.ClickAt(QPoint(screenWidth - 34 + 10, 7 + 10));
    EXPECT_TRUE(WaitForText(Err(), "演示在线\t确定要退出游戏吗？\n", 20000)) << ReadFile(Err());
    EXPECT_FALSE(client->Wait(1000).has_value());
    const std::string log = ReadFile(Log());
    EXPECT_EQ(log.find("start pid ", log.find("start pid ") + 1), std::string::npos) << log;
    client->Kill();
}

// One start: the commands that keep the game running, the events, the window's buttons, the Home
// hot key, the menu's cache clearing, and at last the close prompt answered OK.
TEST_F(GameWindowTest, CommandsEventsButtonsAndHotKeyActOnTheWindow) {
    FakePointer pointer;
    if (!pointer.Usable()) {
        GTEST_SKIP() << "no XTEST";
    }
    const auto [screenWidth, screenHeight] = XScreenSize();
    ASSERT_GT(screenHeight, 0);
    auto client = Start();
    ASSERT_TRUE(WaitForText(Log(), "movie command 3", 120000)) << ReadFile(Log());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The right button anywhere over the game reaches the movie with its screen point.
    pointer.RightClickAt(QPoint(640, 500));
    EXPECT_TRUE(WaitForText(Log(), "-event 2:640,500", 20000)) << ReadFile(Log());
    EXPECT_TRUE(WaitForText(Log(), "-event 3:640,500", 20000)) << ReadFile(Log());

    // Each function key makes the movie send one command (see GameWindowMovie.hx).
    const struct {
        const char* key;
        const char* effect;
    } commands[] = {
        {"F3", "-event 5:"},                               // 7: client information
        {"F1", "movie command 4 with 2 values"},           // 4: new link of the type-12 button
        {"F2", "movie command 8 with 2 values"},           // 8: type-13 button revealed
        {"F7", "title now 演示在线-quiet commands done"},  // 5, 10 with 2, 4 without address
        {"F4", "game window full screen"},                 // 10 with 5
        {"F5", "game window leaves full screen"},          // 10 with 4
    };
    for (const auto& command : commands) {
        ASSERT_TRUE(TypeKey(command.key));
        EXPECT_TRUE(WaitForText(Log(), command.effect, 20000)) << command.key << ReadFile(Log());
    }
    const std::string log = ReadFile(Log());
    EXPECT_TRUE(std::regex_search(
        log, std::regex("-event 5:[0-9a-f]{2}(-[0-9a-f]{2}){5},127\\.0\\.0\\.1,demo\n")))
        << log;
    EXPECT_EQ(CountOf(log, "game window full screen"), 1) << log;

    // The links the movie set open with their buttons.
    pointer.ClickAt(MaximisedButton(screenWidth, ReplaceableLinkButtonX));
    EXPECT_TRUE(WaitForText(Err(), "open\thttp://127.0.0.1:1/changed-link\n", 20000))
        << ReadFile(Err());
    pointer.ClickAt(MaximisedButton(screenWidth, HiddenLinkButtonX));
    EXPECT_TRUE(WaitForText(Err(), "open\thttp://127.0.0.1:1/revealed-link\n", 20000))
        << ReadFile(Err());

    // Restore and maximise.
    pointer.ClickAt(MaximisedButton(screenWidth, MaximiseRestoreButtonX));
    EXPECT_TRUE(WaitForText(Log(), "game window restored", 20000)) << ReadFile(Log());
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    SaveShot("game-restored");
    pointer.ClickAt(RestoredButton(screenWidth, screenHeight, MaximiseRestoreButtonX));
    EXPECT_TRUE(WaitForCount(Log(), "game window maximised", 2, 20000)) << ReadFile(Log());

    // Minimised with its button, the movie may flash the taskbar button (after F6 it asks once a
    // second); the Home key hides the window (a bare X server has no notification area: it is
    // minimised), and brings it back, which ends the flash.
    ASSERT_TRUE(TypeKey("F6"));
    EXPECT_TRUE(WaitForText(Log(), "-event 6:5", 20000)) << ReadFile(Log());
    pointer.ClickAt(MaximisedButton(screenWidth, MinimiseButtonX));
    EXPECT_TRUE(WaitForText(Log(), "game window minimised", 20000)) << ReadFile(Log());
    EXPECT_TRUE(WaitForText(Log(), "taskbar flash on", 20000)) << ReadFile(Log());
    ASSERT_TRUE(TypeKey("Home"));
    EXPECT_TRUE(WaitForText(Log(), "no notification area", 20000)) << ReadFile(Log());
    ASSERT_TRUE(TypeKey("Home"));
    EXPECT_TRUE(WaitForText(Log(), "game window shown again", 20000)) << ReadFile(Log());
    EXPECT_TRUE(WaitForText(Log(), "taskbar flash off", 20000)) << ReadFile(Log());

    // The hide button does what the Home key does.
    pointer.ClickAt(MaximisedButton(screenWidth, HideButtonX));
    EXPECT_TRUE(WaitForCount(Log(), "no notification area", 2, 20000)) << ReadFile(Log());
    ASSERT_TRUE(TypeKey("Home"));
    EXPECT_TRUE(WaitForCount(Log(), "game window shown again", 2, 20000)) << ReadFile(Log());

    // The menu's second item asks before it clears the player's cache.
    pointer.ClickAt(MaximisedButton(screenWidth, MenuButtonX));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(TypeKey("Down"));
    ASSERT_TRUE(TypeKey("Down"));
    ASSERT_TRUE(TypeKey("Return"));
    EXPECT_TRUE(
        WaitForText(Err(), "清除缓存\t确定要清除游戏缓存吗？清除后需要重新下载游戏资源。\n", 20000))
        << ReadFile(Err());
    EXPECT_TRUE(WaitForText(Log(), "player cache cleared", 20000)) << ReadFile(Log());

    // The close prompt answered OK starts a new client and ends this one.
    pointer.ClickAt(MaximisedButton(screenWidth, CloseButtonX));
    EXPECT_TRUE(WaitForText(Err(), "演示在线\t确定要退出游戏吗？\n", 20000)) << ReadFile(Err());
    EXPECT_EQ(client->Wait(30000), 0);
    EXPECT_TRUE(WaitForCount(Log(), "start pid ", 2, 20000)) << ReadFile(Log());
    EndRelaunchedClients(StartedClients(ReadFile(Log())));
}

// The movie's commands that end the game, each in a start of its own.
// A function key whose movie command ends the client, and whether the client starts again.
struct EndingCommand {
    const char* key;
    const char* command;
    bool relaunch;
};

// Each ending command is a test of its own: each starts a client of its own, side by side.
class EndingCommandTest : public GameWindowTest,
                          public ::testing::WithParamInterface<EndingCommand> {};

TEST_P(EndingCommandTest, EndingCommandsEndTheClientAndRelaunchWhenTheyAsk) {
    const EndingCommand& c = GetParam();
    auto client = Start();
    ASSERT_TRUE(WaitForText(Log(), "movie command 3", 120000)) << c.key << ReadFile(Log());
    // On a loaded machine the window may not have the keyboard yet: press again until the
    // movie's command is logged.
    bool commanded = false;
    for (int press = 0; press < 10 && !commanded; ++press) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(TypeKey(c.key));
        commanded = WaitForText(Log(), c.command, 3000);
    }
    EXPECT_TRUE(commanded) << c.key << ReadFile(Log());
    EXPECT_EQ(client->Wait(30000), 0) << c.key << ReadFile(Log());
    if (c.relaunch) {
        EXPECT_TRUE(WaitForCount(Log(), "start pid ", 2, 20000)) << c.key << ReadFile(Log());
    }
    // A relaunched client logs its start at once; nothing else may start.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::vector<pid_t> started = StartedClients(ReadFile(Log()));
    EXPECT_EQ(started.size(), c.relaunch ? 2u : 1u) << c.key << ReadFile(Log());
    EndRelaunchedClients(started);
    EXPECT_EQ(MessageLines(ReadFile(Err())), "") << c.key;
}

INSTANTIATE_TEST_SUITE_P(
    GameWindowTest, EndingCommandTest,
    ::testing::Values(EndingCommand{"F11", "movie command 1 with 1 values", false},
                      EndingCommand{"F12", "movie command 2 with 1 values", true},
                      EndingCommand{"F9", "movie command 10 with 2 values", true},
                      EndingCommand{"F10", "movie command 10 with 2 values", false}),
    [](const ::testing::TestParamInfo<EndingCommand>& info) {
        return std::string(info.param.key);
    });

TEST_F(GameWindowTest, WithoutItsLogoTheGamePlaysInAnUnarrangedWindowWithoutParameters) {
    PackWithout("config/logo.png");
    auto client = Start();
    ASSERT_TRUE(WaitForText(Log(), "movie command 3", 120000)) << ReadFile(Log());
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    const std::string log = ReadFile(Log());
    EXPECT_NE(log.find("game window set-up stops: no config/logo.png"), std::string::npos) << log;
    EXPECT_EQ(log.find("-params"), std::string::npos) << log;
    EXPECT_EQ(log.find("game window maximised"), std::string::npos) << log;
    EXPECT_NE(ReadFile(Err()).find("读取图片失败"), std::string::npos) << ReadFile(Err());
    SaveShot("game-without-logo");
    client->Kill();
}

// Ends every page process of the client; false when it has none.
bool KillPageProcesses(pid_t client) {
    const std::vector<pid_t> pages = testsupport::PageProcessesOf(client);
    for (const pid_t page : pages) {
        kill(page, SIGKILL);
    }
    return !pages.empty();
}

TEST_F(GameWindowTest, ThePlayerStartsAgainAfterItsPageProcessDiesAndGivesUpAtTheFourthTime) {
    constexpr char Params[] = "-params connectPort=";
    constexpr char Restarting[] = "Flash player process ended (killed), restarting";
    auto client = Start();
    ASSERT_TRUE(WaitForText(Log(), Params, 120000)) << ReadFile(Log());
    for (int restart = 1; restart <= 3; ++restart) {
        ASSERT_TRUE(KillPageProcesses(client->Pid())) << restart;
        EXPECT_TRUE(WaitForCount(Log(), Restarting, restart, 60000)) << restart << ReadFile(Log());
        // The movie plays again and receives its parameters once more.
        ASSERT_TRUE(WaitForCount(Log(), Params, restart + 1, 120000)) << restart << ReadFile(Log());
        if (restart == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            SaveShot("game-after-player-restart");
        }
    }
    EXPECT_EQ(MessageLines(ReadFile(Err())), "");

    ASSERT_TRUE(KillPageProcesses(client->Pid()));
    EXPECT_TRUE(WaitForText(Err(), "\t游戏播放器异常退出，请重新启动游戏。\n", 60000))
        << ReadFile(Err());
    EXPECT_EQ(client->Wait(30000), 0) << ReadFile(Log());
    const std::string log = ReadFile(Log());
    EXPECT_EQ(CountOf(log, Restarting), 3) << log;
    EXPECT_EQ(CountOf(log, "start pid "), 1) << log;
}

// A desktop with a notification area holds the icon.
TEST_F(GameWindowTest, HiddenToTheNotificationAreaItsIconShowsTheWindowAndOffersTheClosePrompt) {
    FakePointer pointer;
    if (!pointer.Usable() || !testsupport::NotificationArea::Available()) {
        GTEST_SKIP() << "no XTEST or no trayer";
    }
    const auto [screenWidth, screenHeight] = XScreenSize();
    ASSERT_GT(screenHeight, 0);
    testsupport::NotificationArea panel;
    ASSERT_TRUE(panel.Started());
    auto client = Start("LAUNCHER_MESSAGEBOX_ANSWER=cancel");
    ASSERT_TRUE(WaitForText(Log(), "movie command 3", 120000)) << ReadFile(Log());
    const QPoint icon(testsupport::NotificationArea::IconX(),
                      testsupport::NotificationArea::IconY(screenHeight));

    pointer.ClickAt(MaximisedButton(screenWidth, HideButtonX));
    EXPECT_TRUE(WaitForText(Log(), "game window hidden to the notification area", 20000))
        << ReadFile(Log());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    SaveShot("game-hidden-to-tray");
    pointer.ClickAt(icon);
    EXPECT_TRUE(WaitForText(Log(), "game window shown again", 20000)) << ReadFile(Log());

    // The Home key hides it again; the icon's menu holds the close prompt, answered Cancel.
    ASSERT_TRUE(TypeKey("Home"));
    EXPECT_TRUE(WaitForCount(Log(), "game window hidden to the notification area", 2, 20000))
        << ReadFile(Log());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    pointer.RightClickAt(icon);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    SaveShot("game-tray-menu");
    ASSERT_TRUE(TypeKey("Down"));
    ASSERT_TRUE(TypeKey("Return"));
    EXPECT_TRUE(WaitForText(Err(), "演示在线\t确定要退出游戏吗？\n", 20000)) << ReadFile(Err());
    EXPECT_FALSE(client->Wait(1000).has_value()) << ReadFile(Log());
    EXPECT_EQ(ReadFile(Log()).find("no notification area"), std::string::npos);
    client->Kill();
}

}  // namespace

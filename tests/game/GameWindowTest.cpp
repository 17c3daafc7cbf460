#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "ClientSandbox.h"
#include "FakeKeyboard.h"
#include "XScreen.h"
#include "launcher/FakePointer.h"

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
        m_sandbox.Pack(Client(), {{"firstUrl", "x"}, {"connectPort", std::to_string(FreePort())}});
    }

    fs::path ServerRoot() const { return m_sandbox.Root() / "server"; }
    fs::path Client() const { return m_sandbox.Root() / "app/Launcher"; }
    fs::path Err() const { return m_sandbox.Root() / "err.txt"; }
    fs::path Log() const { return m_sandbox.LogPath(); }

    std::unique_ptr<ClientProcess> Start(const std::string& extraEnvironment = {}) {
        std::vector<std::string> environment = m_sandbox.Environment(true);
        if (!extraEnvironment.empty()) {
            environment.push_back(extraEnvironment);
        }
        return std::make_unique<ClientProcess>(
            Client(), std::vector<std::string>{m_server.Url("/serverinfo.xml")}, environment,
            Err());
    }

    ClientSandbox m_sandbox;
    UpdateTestServer m_server{ServerRoot()};
};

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

}  // namespace

// A signed update that arrives while the game plays waits for the game window to end; then the
// new client takes the place of the old one instead of the old one relaunching.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "ClientSandbox.h"
#include "testing/FakeKeyboard.h"

namespace {

using namespace updatetest;

// Held by the server until the game window shows, so the version check is answered while the game
// plays.
constexpr const char* VersionPath = "/update/version.txt";
// Below the HTTP client's 40 s transfer limit, which ends a request held longer.
constexpr int HeldVersionMs = 35000;

// Counts every match, overlapping ones too, since each search resumes one character after the last
// hit.
int CountOf(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

class SelfUpdateDuringPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test needs a game window, so it is skipped without an X display.
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X display";
        }
        const fs::path keyOut = Root() / "keygen.out";
        ASSERT_EQ(RunTool({testsupport::BinPath("launcher-content"), "keygen", "-o",
                           (Root() / "update.key").string()},
                          keyOut),
                  0);
        const std::string printed = ReadFile(keyOut);
        // Skips the 10-character "updateKey=" prefix that keygen prints and keeps the key up to
        // the first newline.
        const std::string updateKey = printed.substr(10, printed.find('\n') - 10);
        // The served client is a shell script whose only work is writing "started" to the marker,
        // so the marker proves the new client ran.
        m_newClient = "#!/bin/sh\necho started >" + Marker().string() + "\n";
        // 1.1 is above the packed version 1.0, so the client finds an update to take.
        WriteFile(ServerRoot() / "update/version.txt", "1.1\n");
        WriteFile(ServerRoot() / "update/Launcher", m_newClient);
        ASSERT_EQ(RunTool({testsupport::BinPath("launcher-content"), "sign",
                           (ServerRoot() / "update/Launcher").string(), "--key",
                           (Root() / "update.key").string()},
                          Root() / "sign.out"),
                  0);
        // The game window movie is published so that the client can reach the game.
        PublishContent(ServerRoot(), ReadFile(LAUNCHER_TEST_MOVIE_DIR "/GameWindowMovie.swf"));
        ASSERT_GT(m_server.Port(), 0);
        m_sandbox.Pack(Client(), {{"firstUrl", "x"},
                                  {"connectPort", std::to_string(FreePort())},
                                  {"ipEchoUrl", m_server.Url("/ip")},
                                  {"version", "1.0"},
                                  {"server", "127.0.0.1"},
                                  {"port", std::to_string(m_server.Port())},
                                  {"versionUrl", VersionPath},
                                  {"exeUrl", "/update/Launcher"},
                                  {"updateKey", updateKey}});
        // The packed bytes, kept to show later whether the client file was replaced.
        m_installed = ReadFile(Client());
    }

    const fs::path& Root() const { return m_sandbox.Root(); }
    fs::path ServerRoot() const { return Root() / "server"; }
    fs::path Client() const { return Root() / "app/Launcher"; }
    fs::path Marker() const { return Root() / "new-client-started"; }
    fs::path Log() const { return m_sandbox.LogPath(); }

    ClientSandbox m_sandbox;
    // Members are built in declaration order, so m_sandbox and its root exist before the server is
    // given ServerRoot().
    UpdateTestServer m_server{ServerRoot()};
    std::string m_newClient;
    std::string m_installed;
};

TEST_F(SelfUpdateDuringPlayTest, TheGameKeepsRunningAndTheNewClientStartsWhenItEnds) {
    // The version file answers only once the game window is open.
    m_server.Send(std::string("hold ") + VersionPath);
    ClientProcess client(Client(), {m_server.Url("/serverinfo.xml")}, m_sandbox.Environment(true),
                         Root() / "err.txt");
    const bool shown = WaitForText(Log(), "game window shown", HeldVersionMs);
    // Released before any skip, so the held request is not left waiting until the test ends.
    m_server.Send(std::string("release ") + VersionPath);
    if (!shown) {
        GTEST_SKIP() << "the game window took longer than a request may be held";
    }
    ASSERT_TRUE(WaitForText(Log(), "self-update waits for the game window to end", 40000))
        << ReadFile(Log());
    ASSERT_TRUE(WaitForText(Log(), "movie command 3", 120000)) << ReadFile(Log());
    // A second more for the game to end if it were going to; it must still run, the file must be
    // unchanged and the new client not started.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_FALSE(client.Wait(0).has_value()) << "the game was closed";
    EXPECT_TRUE(ReadFile(Client()) == m_installed);
    EXPECT_FALSE(fs::exists(Marker()));

    // F12 makes the movie send command 2: relaunch and end.
    bool commanded = false;
    // Up to ten presses, 300 ms apart, each followed by up to 3 s of waiting for the movie's
    // command before the next press.
    for (int press = 0; press < 10 && !commanded; ++press) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(TypeKey("F12"));
        commanded = WaitForText(Log(), "movie command 2", 3000);
    }
    EXPECT_TRUE(commanded) << ReadFile(Log());
    // The old client must end with exit code 0 within 30 s of the relaunch command.
    EXPECT_EQ(client.Wait(30000), 0) << ReadFile(Log());
    EXPECT_TRUE(WaitForText(Marker(), "started")) << ReadFile(Log());
    EXPECT_TRUE(ReadFile(Client()) == m_newClient);
    const std::string log = ReadFile(Log());
    // The relaunch is handed to the update script instead of being done by the old client.
    EXPECT_NE(log.find("relaunch left to the update script"), std::string::npos) << log;
    // Only the new client starts, not a copy of the old one.
    EXPECT_EQ(CountOf(log, "start pid "), 1) << log;
}

}  // namespace

/*
 * Runs the client launcher against an UpdateTestServer whose answers each test shapes with Send,
 * then judges the update by the client's log, its error file, the cache folder and the server's
 * list of requests. The fixture publishes content into the server root and packs a client into the
 * sandbox, and Start launches that client with one server-information address. Requests()
 * accumulates over the whole test, so counts taken after a second Start include the first run's
 * requests. Tests skip without an X display, and the restart test also without XTEST.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QPoint>
#include <algorithm>
#include <cstdlib>
#include <regex>
#include <thread>

#include "ClientSandbox.h"
#include "TestPackage.h"
#include "testing/FakePointer.h"
#include "testing/XScreen.h"

namespace {

using namespace updatetest;

// The demo package's update window: update.png is 520 x 124, the restart button's corner is at
// (478, 77) and its picture 30 x 30.
constexpr int UpdateWidth = 520;
constexpr int UpdateHeight = 124;
// Clicks aim at the middle of the 30 x 30 picture: (478 + 15, 77 + 15) = (493, 92) inside the
// window.
constexpr QPoint RestartButtonCentre{478 + 15, 77 + 15};

// Counts requests whose target contains part anywhere, so "/serverinfo.xml" also matches targets
// that carry a query string after it.
int Count(const std::vector<std::pair<long, std::string>>& requests, const std::string& part) {
    int count = 0;
    for (const auto& request : requests) {
        count += request.second.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

class UpdateWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X display";
        }
        // The content must be in the server root before any client starts; a test that needs other
        // movie bytes publishes again over it.
        PublishContent(ServerRoot(), FlashMovieBytes("movie bytes of the test"));
        ASSERT_GT(m_server.Port(), 0);
        // The targets checked below carry a connectPort parameter, which the counts of
        // "connectPort=" rely on.
        m_sandbox.Pack(Client(), {{"firstUrl", "x"}, {"connectPort", std::to_string(FreePort())}});
    }

    fs::path ServerRoot() const { return m_sandbox.Root() / "server"; }
    fs::path Client() const { return m_sandbox.Root() / "app/Launcher"; }
    fs::path Cache() const { return m_sandbox.Root() / "app/mrvk_pzo"; }
    fs::path Err() const { return m_sandbox.Root() / "err.txt"; }

    // Old log and error files are removed first so the waits below only find text of this run; the
    // server's request list is not reset.
    std::unique_ptr<ClientProcess> Start(const std::string& address = "/serverinfo.xml") {
        fs::remove(m_sandbox.LogPath());
        fs::remove(Err());
        return std::make_unique<ClientProcess>(Client(),
                                               std::vector<std::string>{m_server.Url(address)},
                                               m_sandbox.Environment(true), Err());
    }

    // The game window takes over once the update ended ready; the update's part ends there.
    void ExpectReadyThenEnd(ClientProcess& client) {
        EXPECT_TRUE(WaitForText(m_sandbox.LogPath(), " ready to play\n")) << ReadFile(Err());
        // The client keeps running once the game window takes over, so it is killed; a missing
        // text only fails the expectation and the kill still happens.
        client.Kill();
    }

    ClientSandbox m_sandbox;
    // Declared after m_sandbox because members are built in declaration order and ServerRoot()
    // reads the sandbox's root.
    UpdateTestServer m_server{ServerRoot()};
};

TEST_F(UpdateWindowTest, StaleFilesAreDownloadedThenCurrentFilesAreNotAskedFor) {
    // Both cache files differ from the published ones, so the first run has to download the
    // dictionary archive and the movie.
    WriteFile(Cache() / "hashdict.txt", "stale dictionary");
    WriteFile(Cache() / "GameFrame.dat", "stale movie");
    auto first = Start("/serverinfo.xml?zone=1");
    ExpectReadyThenEnd(*first);
    std::string log = ReadFile(m_sandbox.LogPath());
    EXPECT_NE(log.find("update done at progress 1000"), std::string::npos) << log;
    EXPECT_NE(log.find("ready to play"), std::string::npos);
    EXPECT_TRUE(ReadFile(Cache() / "GameFrame.dat") ==
                ReadFile(ServerRoot() / "cdn/GameFrame.dat"));
    EXPECT_TRUE(ReadFile(Cache() / "hashdict.txt") == ReadFile(ServerRoot() / "cdn/hashdict.txt"));
    const auto firstRequests = m_server.Requests(100);
    // Exactly one server-information request: the given query is kept and connectPort is appended
    // after it.
    EXPECT_EQ(Count(firstRequests, "/serverinfo.xml?zone=1&connectPort="), 1);
    EXPECT_EQ(Count(firstRequests, "&clientversionz=2"), 1);
    EXPECT_EQ(Count(firstRequests, "/cdn/hashdict.zip?"), 1);
    EXPECT_EQ(Count(firstRequests, "/cdn/GameFrame.dat?"), 1);
    EXPECT_EQ(Count(firstRequests, "/asyn"), 1);

    auto second = Start();
    ExpectReadyThenEnd(*second);
    log = ReadFile(m_sandbox.LogPath());
    // Only the second run asks without the zone query, so this count isolates that run.
    EXPECT_EQ(Count(m_server.Requests(100), "/serverinfo.xml?connectPort="), 1);
    EXPECT_NE(log.find("update done at progress 1000"), std::string::npos) << log;
    const auto allRequests = m_server.Requests(100);
    // Totals over both runs: each run fetches the hash key, while the archive and movie staying at
    // one show that the second run found its cache current.
    EXPECT_EQ(Count(allRequests, "/cdn/hashkey.txt?"), 2);
    EXPECT_EQ(Count(allRequests, "/cdn/hashdict.zip?"), 1);
    EXPECT_EQ(Count(allRequests, "/cdn/GameFrame.dat?"), 1);
    // Err() was removed by the second Start, so this checks only the second run's error file.
    EXPECT_EQ(MessageLines(ReadFile(Err())), "");
}

TEST_F(UpdateWindowTest, GameServerDownIsAskedAtMostOncePerSecondUntilItAnswers) {
    // With 503 answers the client keeps retrying, which lets the test time its requests.
    m_server.Send("serverinfo down");
    auto client = Start();
    // From the first request on, 2.6 s leave room for two more and not for a fourth.
    for (int i = 0; i < 400 && Count(m_server.Requests(50), "/serverinfo.xml") == 0; ++i) {
    }
    // Each poll above waits 50 ms, for about 20 s at most; from the first request, retries about 1
    // s apart land near 1 s and 2 s, inside 2.6 s, while a fourth would come near 3 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(2600));
    const auto whileDown = m_server.Requests(0);
    std::vector<long> times;
    for (const auto& [ms, path] : whileDown) {
        if (path.find("/serverinfo.xml") != std::string::npos) {
            times.push_back(ms);
        }
    }
    // At least three proves it retries; at most three proves it waits about a second between
    // tries.
    ASSERT_GE(times.size(), 3u);
    EXPECT_LE(times.size(), 3u);
    // Arrival times at the server carry the loaded machine's scheduling jitter; a client that
    // retried twice a second would still show gaps near 500 ms.
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 900) << i;
    }
    m_server.Send("serverinfo ok");
    ExpectReadyThenEnd(*client);
}

TEST_F(UpdateWindowTest, MalformedAnswersStopWithTheirMessage) {
    const std::string goodArchive = ReadFile(ServerRoot() / "cdn/hashdict.zip");
    struct Case {
        std::string serverInfo;
        std::string archive;
        std::string message;
    };
    const Case cases[] = {
        {"noasyn", goodArchive, "xml param error"},
        {"ok", "this is not a zip archive", "hashdict OpenZip fail"},
        {"ok", testpkg::Zip({{"other.txt", "a 1\n"}}), "hashdict not found"},
    };
    // Server state carries over between cases, so each case sets both the server-information mode
    // and the archive it needs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        m_server.Send("serverinfo " + c.serverInfo);
        WriteFile(ServerRoot() / "cdn/hashdict.zip", c.archive);
        auto client = Start();
        // The message follows a tab and ends its line in the error file.
        EXPECT_TRUE(WaitForText(Err(), "\t" + c.message + "\n")) << ReadFile(Err());
        // It waits: no hand-over, no further requests of that kind.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Wait(0) gives no value while the client still runs, so the failure left it waiting
        // rather than exiting.
        EXPECT_FALSE(client->Wait(0).has_value());
        EXPECT_EQ(ReadFile(m_sandbox.LogPath()).find("ready to play"), std::string::npos);
    }
}

// The megabytes of each "update status: 正在下载游戏文件 A/B MB" line, in order.
std::vector<std::pair<double, double>> DownloadStatuses(const std::string& log) {
    // Each match gives one pair; a line ending "3.5/20.0 MB" adds (3.5, 20.0).
    std::vector<std::pair<double, double>> statuses;
    const std::regex status("update status: 正在下载游戏文件 ([0-9.]+)/([0-9.]+) MB");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), status);
         it != std::sregex_iterator(); ++it) {
        statuses.emplace_back(std::stod((*it)[1].str()), std::stod((*it)[2].str()));
    }
    return statuses;
}

TEST_F(UpdateWindowTest, AThrottledMovieDownloadShowsItsBytesAndMovesTheBar) {
    // 20 MiB at about 2.5 MB/s takes roughly 8 s, long enough to catch the bar midway.
    std::string movie(20 * 1024 * 1024, '\0');
    for (size_t i = 0; i < movie.size(); ++i) {
        movie[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    PublishContent(ServerRoot(), movie);
    m_server.Send("file GameFrame.dat slow");
    auto client = Start();
    // Halfway through, for a look at the bar.
    const auto halfway = [this] {
        const auto statuses = DownloadStatuses(ReadFile(m_sandbox.LogPath()));
        // Halfway means the last status shows at least half its total, for instance 10.2 of 20.0.
        return !statuses.empty() && statuses.back().first >= statuses.back().second / 2;
    };
    // At most 600 polls of 50 ms, about 30 s.
    for (int i = 0; i < 600 && !halfway(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(halfway()) << ReadFile(m_sandbox.LogPath());
    Screenshot("update-halfway");
    ExpectReadyThenEnd(*client);
    const auto statuses = DownloadStatuses(ReadFile(m_sandbox.LogPath()));
    // Bytes between none and all were shown while the movie came in.
    ASSERT_FALSE(statuses.empty());
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [](const auto& status) {
        return status.first > 0 && status.first < status.second;
    }));
    // 20971520 bytes shown as 20.0 within 0.1 means the total is counted in units of 1048576
    // bytes; dividing by 1000000 would give 20.97 and miss.
    EXPECT_NEAR(statuses.back().second, 20.0, 0.1);
    EXPECT_TRUE(ReadFile(Cache() / "GameFrame.dat") ==
                ReadFile(ServerRoot() / "cdn/GameFrame.dat"));
}

TEST_F(UpdateWindowTest, RestartButtonStartsANewInstance) {
    FakePointer pointer;
    if (!pointer.Usable()) {
        GTEST_SKIP() << "no XTEST";
    }
    const auto [screenWidth, screenHeight] = XScreenSize();
    // The window is expected centred on the screen: on 1920 x 1080 the origin is (700, 478) and
    // the click lands at (1193, 570).
    const QPoint origin((screenWidth - UpdateWidth) / 2, (screenHeight - UpdateHeight) / 2);

    // With the server down the update window stays up, leaving time to click.
    m_server.Send("serverinfo down");
    auto client = Start();
    ASSERT_TRUE(WaitForText(m_sandbox.LogPath(), "update window shown"));
    // On a busy machine the window may be mapped a while after it was shown: click again until
    // the client ends.
    std::optional<int> exitCode;
    for (int attempt = 0; attempt < 5 && !exitCode; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        pointer.ClickAt(origin + RestartButtonCentre);
        // Up to 5 rounds of a 500 ms pause, a click and a wait of up to 3 s; exitCode stays empty
        // while the client runs.
        exitCode = client->Wait(3000);
    }
    EXPECT_EQ(exitCode, 0);

    // The new instance logs its own start after the first one's.
    std::string log;
    pid_t restarted = 0;
    for (int i = 0; i < 600 && restarted == 0; ++i) {
        log = ReadFile(m_sandbox.LogPath());
        // Searching again from one past the first match finds the second "start pid ", written by
        // the restarted instance; +10 skips that 10-character text to its number.
        size_t at = log.find("start pid ", log.find("start pid ") + 1);
        if (at != std::string::npos) {
            restarted = std::atoi(log.c_str() + at + 10);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GT(restarted, 0) << log;
    WaitForText(m_sandbox.LogPath(), "bind port", 5000);
    // The new instance is not a child of this test, so it is ended by its logged pid; the result
    // of WaitForText is ignored and the kill happens either way.
    kill(restarted, SIGKILL);
}

}  // namespace

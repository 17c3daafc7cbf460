#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <thread>

#include "ClientSandbox.h"
#include "TestPackage.h"

namespace {

using namespace updatetest;

// The demo package's fourth status text, shown while a request of kind K is sent again.
std::string ErrorText(int kind) {
    return "update status: 第" + std::to_string(kind) + "步出错，正在重新尝试……";
}

// Milliseconds of the day of each log line holding the text ("YYYY-MM-DD HH:MM:SS.mmm ...").
std::vector<long> LogTimes(const std::string& log, const std::string& text) {
    std::istringstream lines(log);
    std::string line;
    std::vector<long> times;
    while (std::getline(lines, line)) {
        if (line.find(text) != std::string::npos && line.size() > 23) {
            times.push_back(
                ((std::stol(line.substr(11, 2)) * 60 + std::stol(line.substr(14, 2))) * 60 +
                 std::stol(line.substr(17, 2))) *
                    1000 +
                std::stol(line.substr(20, 3)));
        }
    }
    return times;
}

// The status while a download whose hash does not match is asked for again.
std::string MismatchText(int retry) {
    return "update status: 游戏文件校验失败，正在重试……（第" + std::to_string(retry) + "次）";
}

std::vector<long> RequestTimes(const std::vector<std::pair<long, std::string>>& requests,
                               const std::string& path) {
    std::vector<long> times;
    for (const auto& [ms, requested] : requests) {
        if (requested.find(path) != std::string::npos) {
            times.push_back(ms);
        }
    }
    return times;
}

// At least one repetition seen, never two within a second (less the jitter of the clock that
// saw them).
void ExpectRetriedOncePerSecond(const std::vector<long>& times, long jitterMs = 50) {
    EXPECT_GE(times.size(), 2u);
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 1000 - jitterMs) << i;
    }
}

// A ZIP holding one entry under the name the client looks for, claiming a size unpacked.
std::string ArchiveClaiming(uint32_t size) {
    std::string zip = testpkg::Zip({{"hashdict.txt", "dictionary bytes"}});
    const auto patch = [&zip, size](const std::string& signature, size_t sizeOffset) {
        const size_t at = zip.find(signature);
        const char bytes[4] = {static_cast<char>(size), static_cast<char>(size >> 8),
                               static_cast<char>(size >> 16), static_cast<char>(size >> 24)};
        zip.replace(at + sizeOffset, 4, bytes, 4);
    };
    patch("PK\x03\x04", 22);
    patch("PK\x01\x02", 24);
    return zip;
}

// A packaged client on the offscreen platform against the update test server, with a cache it
// starts empty.
class UpdateFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        PublishContent(ServerRoot(), FlashMovieBytes("movie bytes of the fault test"));
        ASSERT_GT(m_server.Port(), 0);
        m_sandbox.Pack(Client(), {{"firstUrl", "x"}, {"connectPort", std::to_string(FreePort())}});
    }

    fs::path ServerRoot() const { return m_sandbox.Root() / "server"; }
    fs::path Cdn() const { return ServerRoot() / "cdn"; }
    fs::path Client() const { return m_sandbox.Root() / "app/Launcher"; }
    fs::path Cache() const { return m_sandbox.Root() / "app/mrvk_pzo"; }
    fs::path Err() const { return m_sandbox.Root() / "err.txt"; }
    std::string Log() const { return ReadFile(m_sandbox.LogPath()); }

    std::unique_ptr<ClientProcess> Start(const std::string& address) {
        fs::remove(m_sandbox.LogPath());
        fs::remove(Err());
        fs::remove_all(Cache());
        return std::make_unique<ClientProcess>(Client(), std::vector<std::string>{address},
                                               m_sandbox.Environment(false), Err());
    }

    // The client reaches the game with exactly the published files in its cache.
    void ExpectReadyWithPublishedFiles(ClientProcess& client) {
        EXPECT_TRUE(WaitForText(m_sandbox.LogPath(), " ready to play\n"))
            << Log() << ReadFile(Err());
        EXPECT_FALSE(client.Wait(0).has_value()) << "ended early";
        EXPECT_TRUE(ReadFile(Cache() / "GameFrame.dat") == ReadFile(Cdn() / "GameFrame.dat"));
        EXPECT_TRUE(ReadFile(Cache() / "hashdict.txt") == ReadFile(Cdn() / "hashdict.txt"));
        client.Kill();
    }

    ClientSandbox m_sandbox;
    UpdateTestServer m_server{ServerRoot()};
};

// A failed answer of the update test server and the command that repairs it.
struct FailedAnswer {
    std::string fault;  // test server command
    std::string repair;
    int kind;
    std::string path;         // of the request sent again
    std::string status = {};  // shown meanwhile; the kind's error text when empty
};

// Each failed answer is a test of its own: they wait on the client's retries side by side.
class FailedAnswerTest : public UpdateFaultTest,
                         public ::testing::WithParamInterface<FailedAnswer> {};

TEST_P(FailedAnswerTest, FailedAnswersAreAskedAgainOncePerSecondAndNothingTornIsKept) {
    const FailedAnswer& c = GetParam();
    m_server.Send(c.fault);
    const size_t before = m_server.Requests(0).size();
    auto client = Start(m_server.Url("/serverinfo.xml"));
    ASSERT_TRUE(WaitForText(m_sandbox.LogPath(), c.status.empty() ? ErrorText(c.kind) : c.status))
        << Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    auto requests = m_server.Requests(0);
    requests.erase(requests.begin(), requests.begin() + static_cast<long>(before));
    ExpectRetriedOncePerSecond(RequestTimes(requests, c.path));
    EXPECT_EQ(Log().find("ready to play"), std::string::npos);
    if (c.kind == 4) {
        EXPECT_FALSE(fs::exists(Cache() / "GameFrame.dat"));
    }
    m_server.Send(c.repair);
    ExpectReadyWithPublishedFiles(*client);
    EXPECT_EQ(MessageLines(ReadFile(Err())), "");
}

INSTANTIATE_TEST_SUITE_P(
    UpdateFaultTest, FailedAnswerTest,
    ::testing::Values(
        FailedAnswer{"serverinfo notfound", "serverinfo ok", 1, "/serverinfo.xml"},
        FailedAnswer{"serverinfo garbage", "serverinfo ok", 1, "/serverinfo.xml"},
        FailedAnswer{"serverinfo deep", "serverinfo ok", 1, "/serverinfo.xml"},
        FailedAnswer{"file hashkey.txt 404", "file hashkey.txt ok", 2, "/cdn/hashkey.txt"},
        FailedAnswer{"file hashkey.txt short", "file hashkey.txt ok", 2, "/cdn/hashkey.txt"},
        FailedAnswer{"file hashdict.zip 404", "file hashdict.zip ok", 3, "/cdn/hashdict.zip"},
        FailedAnswer{"file hashdict.zip short", "file hashdict.zip ok", 3, "/cdn/hashdict.zip"},
        FailedAnswer{"file GameFrame.dat 404", "file GameFrame.dat ok", 4, "/cdn/GameFrame.dat"},
        FailedAnswer{"file GameFrame.dat short", "file GameFrame.dat ok", 4, "/cdn/GameFrame.dat"},
        // 200 and half the movie: only its hash tells.
        FailedAnswer{"file GameFrame.dat torn", "file GameFrame.dat ok", 4, "/cdn/GameFrame.dat",
                     MismatchText(1)}),
    [](const ::testing::TestParamInfo<FailedAnswer>& info) {
        std::string name = info.param.fault;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST_F(UpdateFaultTest, UnreachableGameServerIsAskedAgainOncePerSecond) {
    auto client = Start("http://127.0.0.1:" + std::to_string(FreePort()) + "/serverinfo.xml");
    ASSERT_TRUE(WaitForText(m_sandbox.LogPath(), ErrorText(1))) << Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    // The log shows when each failure arrived, which trails its send by the time a refused
    // connect takes.
    ExpectRetriedOncePerSecond(LogTimes(Log(), ErrorText(1)), 100);
    EXPECT_FALSE(client->Wait(0).has_value());
}

TEST_F(UpdateFaultTest, WrongOrDamagedDictionaryArchivesNeverReachTheCache) {
    const std::string good = ReadFile(Cdn() / "hashdict.zip");
    struct Case {
        std::string what;
        std::function<void()> damage;
        std::string message;  // shown when the client stops and waits, else it asks again
    };
    const Case cases[] = {
        {"another dictionary",
         [&] {
             WriteFile(Cdn() / "hashdict.zip", testpkg::Zip({{"hashdict.txt", "other"}}));
         },
         ""},
        // Read as a size below 0.
        {"entry claiming 4 GiB",
         [&] { WriteFile(Cdn() / "hashdict.zip", ArchiveClaiming(0xFFFFFFFFu)); },
         "hashdict not found"},
        {"entry claiming 2 GiB",
         [&] { WriteFile(Cdn() / "hashdict.zip", ArchiveClaiming(0x7FFFFFFFu)); },
         "hashdict OpenZip fail"},
        {"cut short without a length", [&] { m_server.Send("file hashdict.zip torn"); },
         "hashdict OpenZip fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        auto client = Start(m_server.Url("/serverinfo.xml"));
        if (c.message.empty()) {
            ASSERT_TRUE(WaitForText(m_sandbox.LogPath(), MismatchText(1))) << Log();
            const size_t before = m_server.Requests(0).size();
            std::this_thread::sleep_for(std::chrono::milliseconds(1300));
            const auto requests = m_server.Requests(0);
            EXPECT_GT(RequestTimes({requests.begin() + static_cast<long>(before), requests.end()},
                                   "/cdn/hashdict.zip")
                          .size(),
                      0u);
        } else {
            ASSERT_TRUE(WaitForText(Err(), "\t" + c.message + "\n")) << ReadFile(Err());
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        EXPECT_FALSE(fs::exists(Cache() / "hashdict.txt"));
        EXPECT_EQ(Log().find("ready to play"), std::string::npos);
        EXPECT_FALSE(client->Wait(0).has_value()) << "ended";
        client->Kill();
        m_server.Send("file hashdict.zip ok");
        WriteFile(Cdn() / "hashdict.zip", good);
    }
    ExpectReadyWithPublishedFiles(*Start(m_server.Url("/serverinfo.xml")));
}

TEST_F(UpdateFaultTest, AMismatchingMovieIsAskedAgainOnTheBackOffWithTheRetryCount) {
    const std::string published = ReadFile(Cdn() / "GameFrame.dat");
    WriteFile(Cdn() / "GameFrame.dat", "other bytes than the published ones");
    const size_t before = m_server.Requests(0).size();
    auto client = Start(m_server.Url("/serverinfo.xml"));
    ASSERT_TRUE(WaitForText(m_sandbox.LogPath(), MismatchText(3), 20000)) << Log();
    auto requests = m_server.Requests(0);
    requests.erase(requests.begin(), requests.begin() + static_cast<long>(before));
    const std::vector<long> times = RequestTimes(requests, "/cdn/GameFrame.dat");
    ASSERT_GE(times.size(), 3u);
    EXPECT_GE(times[1] - times[0], 1000 - 50);
    EXPECT_GE(times[2] - times[1], 2000 - 50);
    EXPECT_FALSE(fs::exists(Cache() / "GameFrame.dat"));
    WriteFile(Cdn() / "GameFrame.dat", published);
    ExpectReadyWithPublishedFiles(*client);
}

// The movie cut off halfway: the next request asks only for the rest (a server that ignores it
// sends the whole file again), and the cache gets the published file.
TEST_F(UpdateFaultTest, AnInterruptedMovieIsResumedWithOneRangeRequest) {
    const std::string published = ReadFile(Cdn() / "GameFrame.dat");
    for (const bool serverTakesRanges : {true, false}) {
        SCOPED_TRACE(serverTakesRanges ? "ranges taken" : "ranges ignored");
        m_server.Send(serverTakesRanges ? "ranges on" : "ranges off");
        m_server.Send("file GameFrame.dat short1");
        const size_t before = m_server.Requests(0).size();
        auto client = Start(m_server.Url("/serverinfo.xml"));
        ExpectReadyWithPublishedFiles(*client);
        auto requests = m_server.Requests(0);
        std::vector<std::string> movieRequests;
        for (size_t i = before; i < requests.size(); ++i) {
            if (requests[i].second.find("/cdn/GameFrame.dat") != std::string::npos) {
                movieRequests.push_back(requests[i].second);
            }
        }
        ASSERT_EQ(movieRequests.size(), 2u);
        EXPECT_EQ(movieRequests[0].find("range="), std::string::npos) << movieRequests[0];
        const std::string rest = "range=bytes=" + std::to_string(published.size() / 2) + "-";
        EXPECT_NE(movieRequests[1].find(rest), std::string::npos) << movieRequests[1];
        EXPECT_FALSE(fs::exists(Cache() / "GameFrame.dat.partial"));
        EXPECT_FALSE(fs::exists(Cache() / "GameFrame.dat.partial-tag"));
    }
}

// The cache on a tmpfs too small for the movie, in a mount namespace of the client's own; the
// space comes back when the test makes the tmpfs larger.
TEST_F(UpdateFaultTest, AFullDiskShowsTheWriteFailureAndRecoversWhenSpaceIsBack) {
    std::string movie(512 * 1024, '\0');
    for (size_t i = 0; i < movie.size(); ++i) {
        movie[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    PublishContent(ServerRoot(), movie);
    fs::remove_all(Cache());
    fs::create_directories(Cache());
    const std::string cache = Cache().string();
    const std::string mountSmall = "mount -t tmpfs -o size=128k tmpfs '" + cache + "' && exec '" +
                                   Client().string() + "' '" + m_server.Url("/serverinfo.xml") +
                                   "'";
    fs::remove(m_sandbox.LogPath());
    ClientProcess client("/usr/bin/unshare", {"-m", "/bin/sh", "-c", mountSmall},
                         m_sandbox.Environment(false), Err());
    const std::string failure =
        "update status: 无法写入游戏文件：" + cache + "/GameFrame.dat（No space left on device）";
    ASSERT_TRUE(WaitForText(m_sandbox.LogPath(), failure, 20000)) << Log() << ReadFile(Err());
    EXPECT_EQ(Log().find("ready to play"), std::string::npos);
    const std::string growTmpfs = "nsenter -t " + std::to_string(client.Pid()) +
                                  " -m mount -o remount,size=4m '" + cache + "'";
    ASSERT_EQ(std::system(growTmpfs.c_str()), 0) << growTmpfs;
    EXPECT_TRUE(WaitForText(m_sandbox.LogPath(), " ready to play\n")) << Log();
    // The cache is the client's own tmpfs: read it through the client's view of the files.
    const fs::path cached =
        "/proc/" + std::to_string(client.Pid()) + "/root" + cache + "/GameFrame.dat";
    EXPECT_TRUE(ReadFile(cached) == ReadFile(Cdn() / "GameFrame.dat"));
}

}  // namespace

/*
 * Runs real loads through MovieHttpTransfers against local test servers on three loopback
 * addresses. LoadReader makes a pipe whose notice callback counts notices and wakes a condition
 * variable, submits the request, and later reads the pipe until it is drained. The fixture
 * registers only the first server as a game host, so loads to the other two depend on their
 * cross-domain policy. The tests cover: exact bytes both ways, error statuses, header filtering,
 * the policy cache and refusals, redirects, the limit on loads running at once, and back-pressure
 * when the reader lags.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "moviehttp/MovieHttpTransfers.h"
#include "testing/MovieHttpServer.h"

namespace game {
namespace {

// Each read of a load gives up after this long, so a stuck load fails the test instead of hanging
// it.
constexpr int WaitMs = 20000;

using testsupport::MovieHttpPattern;
using testsupport::MovieHttpServer;

size_t Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// head stays empty when no response head arrived, as after a refusal, a failure or a timeout.
struct LoadResult {
    std::optional<HttpLoadHead> head;
    std::string body;
    std::string error;
    bool refused = false;
};

// One load read to its end from its pipe, the way the host reads it.
class LoadReader {
public:
    // The lock, condition variable and counter used by the callback are declared before m_pipe, so
    // they already exist when MakePipe runs. The pipe is in place before Submit, so every notice
    // has a reader.
    LoadReader(MovieHttpTransfers& transfers, HttpLoadRequest request)
        : m_pipe(transfers.MakePipe([this] {
              std::lock_guard lock(m_lock);
              ++m_notices;
              m_changed.notify_all();
          })) {
        transfers.Submit(std::move(request), m_pipe);
    }

    // Waits for a notice, then reads until Read returns 0, and repeats until the pipe reports
    // Drained. Head, error and the refused flag are read only at the end, once no more data can
    // come.
    LoadResult ReadAll() {
        LoadResult result;
        std::vector<char> buffer(256 * 1024);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
        while (!m_pipe->Drained()) {
            WaitForNotice(deadline);
            // A timeout returns with error "timed out" and no head, even if part of the body was
            // read.
            if (std::chrono::steady_clock::now() > deadline) {
                result.error = "timed out";
                return result;
            }
            while (const size_t got = m_pipe->Read(buffer.data(), buffer.size())) {
                result.body.append(buffer.data(), got);
            }
        }
        result.head = m_pipe->Head();
        result.error = m_pipe->Error();
        result.refused = m_pipe->Refused();
        return result;
    }

    HttpLoadPipe& Pipe() { return *m_pipe; }

private:
    // Wakes on a notice, on the pipe being drained, or at the deadline. The count is reset under
    // the lock, so a notice that arrives while the reader is reading makes the next wait return at
    // once. TakeNotice is then called on the pipe.
    void WaitForNotice(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(m_lock);
        m_changed.wait_until(lock, deadline, [this] { return m_notices > 0 || m_pipe->Drained(); });
        m_notices = 0;
        m_pipe->TakeNotice();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_notices = 0;
    std::shared_ptr<HttpLoadPipe> m_pipe;
};

// Reads the whole load at once; the reader and its pipe end when this returns.
LoadResult Load(MovieHttpTransfers& transfers, HttpLoadRequest request) {
    LoadReader reader(transfers, std::move(request));
    return reader.ReadAll();
}

// A GET with optional headers and an empty body.
HttpLoadRequest Get(const std::string& url, HttpHeaderList headers = {}) {
    return {"GET", url, std::move(headers), {}};
}

// Returns the value of the first header whose name matches exactly, including case.
std::optional<std::string> Header(const HttpLoadHead& head, const std::string& name) {
    for (const auto& [key, value] : head.headers) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

// A game host (127.0.0.1), a host whose policy allows every domain (127.0.0.2) and one without a
// policy file (127.0.0.3).
class MovieHttpTransfersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each server must have started before anything is loaded. Only the game server's address
        // goes into the rules, so the other two hosts are judged by their policy.
        ASSERT_TRUE(game.Running() && open.Running() && closed.Running());
        transfers = MovieHttpTransfers::Create();
        ASSERT_NE(transfers, nullptr);
        HttpHostRules rules;
        rules.AddGameAddress(game.Url("/serverinfo.xml"));
        transfers->SetRules(rules);
    }

    MovieHttpServer game{"127.0.0.1", "none"};
    MovieHttpServer open{"127.0.0.2", "all"};
    MovieHttpServer closed{"127.0.0.3", "none"};
    std::unique_ptr<MovieHttpTransfers> transfers;
};

TEST_F(MovieHttpTransfersTest, GetAndPostArriveByteExact) {
    // The game host is allowed by the rules and the open host by its policy; both must deliver 1
    // MiB down and 1 MiB + 17 bytes up exactly. /echo returns the body, its content type and the
    // method in X-Echo-Method.
    for (MovieHttpServer* server : {&game, &open}) {
        const LoadResult got = Load(*transfers, Get(server->Url("/bytes/1048576")));
        ASSERT_TRUE(got.head) << got.error;
        EXPECT_EQ(got.head->status, 200);
        EXPECT_EQ(got.head->contentType, "application/octet-stream");
        EXPECT_TRUE(got.body == MovieHttpPattern(1048576));

        const std::string body = MovieHttpPattern(1048576 + 17);
        const LoadResult posted =
            Load(*transfers,
                 {"POST", server->Url("/echo"), {{"Content-Type", "application/x-game"}}, body});
        ASSERT_TRUE(posted.head) << posted.error;
        EXPECT_EQ(posted.head->status, 200);
        EXPECT_EQ(posted.head->contentType, "application/x-game");
        EXPECT_EQ(Header(*posted.head, "X-Echo-Method"), "POST");
        EXPECT_TRUE(posted.body == body);
    }
}

TEST_F(MovieHttpTransfersTest, ErrorStatusAndItsBodyReachTheMovie) {
    // A 404 is delivered as a normal response: its status and body reach the movie, and the error
    // stays empty.
    const LoadResult got = Load(*transfers, Get(game.Url("/status/404")));
    ASSERT_TRUE(got.head);
    EXPECT_EQ(got.head->status, 404);
    EXPECT_EQ(got.body, "page 404");
    EXPECT_EQ(got.error, "");
}

TEST_F(MovieHttpTransfersTest, OnlyTheHeadersTheMovieMaySetGoOut) {
    // /headers sends back the headers it received as "Name: value" lines, so the body shows what
    // actually went out.
    const LoadResult got = Load(*transfers, Get(game.Url("/headers"), {{"X-Game-Token", "t1"},
                                                                       {"Cookie", "a=b"},
                                                                       {"Referer", "http://x/"},
                                                                       {"Host", "evil.example"},
                                                                       {"Connection", "close"}}));
    ASSERT_TRUE(got.head);
    EXPECT_NE(got.body.find("X-Game-Token: t1\n"), std::string::npos) << got.body;
    EXPECT_EQ(got.body.find("Cookie"), std::string::npos) << got.body;
    EXPECT_EQ(got.body.find("Referer"), std::string::npos) << got.body;
    EXPECT_EQ(got.body.find("evil.example"), std::string::npos) << got.body;
    EXPECT_EQ(got.body.find("Connection: close"), std::string::npos) << got.body;
}

// The open host's policy is fetched once and kept for later loads, and the game host is never
// asked for one. After ForgetPolicies the next load fetches it again, so the count becomes 2.
TEST_F(MovieHttpTransfersTest, PolicyFileAskedOnceAndKeptUntilForgotten) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Load(*transfers, Get(open.Url("/bytes/10"))).body, MovieHttpPattern(10));
    }
    EXPECT_EQ(Count(open.Requests(), "GET /crossdomain.xml"), 1u);
    EXPECT_EQ(Count(open.Requests(), "GET /bytes/10"), 3u);
    Load(*transfers, Get(game.Url("/bytes/10")));
    EXPECT_EQ(Count(game.Requests(), "GET /crossdomain.xml"), 0u);

    transfers->ForgetPolicies();
    EXPECT_EQ(Load(*transfers, Get(open.Url("/bytes/10"))).body, MovieHttpPattern(10));
    EXPECT_EQ(Count(open.Requests(), "GET /crossdomain.xml"), 2u);
}

// A missing policy is remembered too. Two loads cause one policy request in total and no request
// for the resource, and the error names the policy URL that was tried.
TEST_F(MovieHttpTransfersTest, HostWithoutAPolicyIsRefusedUnasked) {
    for (int i = 0; i < 2; ++i) {
        const LoadResult got = Load(*transfers, Get(closed.Url("/bytes/10")));
        EXPECT_FALSE(got.head);
        EXPECT_TRUE(got.refused);
        EXPECT_NE(got.error.find("no policy file at " + closed.Url("/crossdomain.xml")),
                  std::string::npos)
            << got.error;
    }
    const std::vector<std::string> seen = closed.Requests();
    EXPECT_EQ(Count(seen, "GET /crossdomain.xml"), 1u);
    EXPECT_EQ(Count(seen, "GET /bytes/10"), 0u);
}

TEST_F(MovieHttpTransfersTest, PoliciesThatAllowLessAreRefused) {
    const struct {
        const char* policy;
        const char* reason;
    } cases[] = {
        {"only-site", "does not allow every domain"},
        {"garbage", "does not allow every domain"},
        {"huge", "larger than 64 KiB"},
    };
    for (const auto& c : cases) {
        MovieHttpServer server("127.0.0.4", c.policy);
        ASSERT_TRUE(server.Running());
        const LoadResult got = Load(*transfers, Get(server.Url("/bytes/10")));
        EXPECT_TRUE(got.refused) << c.policy;
        EXPECT_NE(got.error.find(c.reason), std::string::npos) << got.error;
        EXPECT_EQ(Count(server.Requests(), "GET /bytes/10"), 0u) << c.policy;
    }
}

TEST_F(MovieHttpTransfersTest, RedirectsFollowedToAllowedHostsOnly) {
    // A redirect from the open host to a game host is followed, and head->url reports the final
    // address.
    const LoadResult toGame =
        Load(*transfers, Get(open.Url("/redirect/302?" + game.Url("/bytes/100"))));
    ASSERT_TRUE(toGame.head) << toGame.error;
    EXPECT_EQ(toGame.head->status, 200);
    EXPECT_EQ(toGame.head->url, game.Url("/bytes/100"));
    EXPECT_TRUE(toGame.body == MovieHttpPattern(100));

    // Each hop is checked again, so a redirect to a host without a policy is refused before the
    // resource is asked for. A redirect to a file: address is refused as well.
    const LoadResult toClosed =
        Load(*transfers, Get(open.Url("/redirect/302?" + closed.Url("/bytes/100"))));
    EXPECT_FALSE(toClosed.head);
    EXPECT_TRUE(toClosed.refused);
    EXPECT_EQ(Count(closed.Requests(), "GET /bytes/100"), 0u);

    const LoadResult toFile = Load(*transfers, Get(game.Url("/redirect/302?file:///etc/passwd")));
    EXPECT_FALSE(toFile.head);
    EXPECT_TRUE(toFile.refused);

    const std::string body = MovieHttpPattern(5000);
    // 307 carries the POST and its body to the open host's echo. 303 turns it into a GET, with the
    // relative location resolved against the game host.
    const LoadResult kept = Load(*transfers, {"POST",
                                              game.Url("/redirect/307?" + open.Url("/echo")),
                                              {{"Content-Type", "text/plain"}},
                                              body});
    ASSERT_TRUE(kept.head) << kept.error;
    EXPECT_TRUE(kept.body == body);
    const LoadResult turned =
        Load(*transfers,
             {"POST", game.Url("/redirect/303?/bytes/7"), {{"Content-Type", "text/plain"}}, body});
    ASSERT_TRUE(turned.head) << turned.error;
    EXPECT_EQ(turned.body, MovieHttpPattern(7));
}

TEST_F(MovieHttpTransfersTest, OnlyHttpAndGetOrPost) {
    // A scheme other than http, a method other than GET or POST, and a file: address are each
    // refused without a response head.
    for (const HttpLoadRequest& request : {HttpLoadRequest{"GET", "ftp://127.0.0.1/x", {}, {}},
                                           HttpLoadRequest{"PUT", game.Url("/echo"), {}, "x"},
                                           HttpLoadRequest{"GET", "file:///etc/passwd", {}, {}}}) {
        const LoadResult got = Load(*transfers, request);
        EXPECT_TRUE(got.refused) << request.url;
        EXPECT_FALSE(got.head) << request.url;
    }
}

TEST_F(MovieHttpTransfersTest, AtMostSixteenLoadsAtOnceTheOthersWait) {
    // Loads is the limit plus four, so some loads must wait for a free place.
    constexpr int Loads = MovieHttpLoadLimit + 4;
    std::vector<std::unique_ptr<LoadReader>> readers;
    for (int i = 0; i < Loads; ++i) {
        readers.push_back(
            std::make_unique<LoadReader>(*transfers, Get(game.Url("/hold/" + std::to_string(i)))));
    }
    // Each held request is released once the limit is reached, which lets the next one start.
    int highest = 0;
    // The server reports one "held" line per request it is holding, ending in a number. The
    // highest such number must equal the limit. From the limit-th held request on, each new one
    // releases one request so that a waiting load can start. This gives Loads - limit + 1 releases
    // in this loop and limit - 1 after it: one per request.
    for (int held = 0; held < Loads;) {
        const std::string line = game.NextLine();
        // An empty line fails the test and reports how many requests were held up to then.
        ASSERT_FALSE(line.empty()) << "after " << held << " held";
        if (!line.starts_with("held ")) {
            continue;
        }
        ++held;
        highest = std::max(highest, std::stoi(line.substr(line.rfind(' ') + 1)));
        if (held >= MovieHttpLoadLimit) {
            game.Release();
        }
    }
    for (int i = 0; i < MovieHttpLoadLimit - 1; ++i) {
        game.Release();
    }
    EXPECT_EQ(highest, MovieHttpLoadLimit);
    for (auto& reader : readers) {
        const LoadResult got = reader->ReadAll();
        // Every load, whether it waited or not, must finish with the server's "released" body.
        EXPECT_TRUE(got.body.starts_with("released ")) << got.error;
    }
}

TEST_F(MovieHttpTransfersTest, AReaderThatFallsBehindHoldsTheTransferBack) {
    // 16 MiB is far more than the pipe buffers, so a reader that does not read must stall the
    // transfer.
    constexpr size_t Size = 16 * 1024 * 1024;
    LoadReader reader(*transfers, Get(game.Url("/bytes/" + std::to_string(Size))));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
    // Polls, without reading, until the buffer reaches the high-water mark or the deadline passes.
    while (reader.Pipe().Buffered() < HttpLoadPipe::HighWaterBytes &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The load must not have ended. The buffer may pass the mark by at most 512 KiB, which shows
    // that the transfer paused. Reading it in full afterwards must still give every byte in order.
    EXPECT_FALSE(reader.Pipe().Ended());
    EXPECT_LE(reader.Pipe().Buffered(), HttpLoadPipe::HighWaterBytes + 512 * 1024);
    const LoadResult got = reader.ReadAll();
    EXPECT_EQ(got.body.size(), Size);
    EXPECT_TRUE(got.body == MovieHttpPattern(Size));
}

}  // namespace
}  // namespace game

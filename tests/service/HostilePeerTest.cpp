// resource-server in its own process against peers that misbehave: huge announced packets,
// trickled bytes, hundreds of connections at once, connections opened and dropped in a tight loop,
// thousands of connections held open, and a process out of descriptors.
// Throughout, a well-behaved game client must keep being answered with the right bytes. The
// resident size before and after each attack is printed; the bounds asserted are generous.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "FaultContentServer.h"
#include "GameClient.h"
#include "ResourceServerProcess.h"
#include "testing/TempFolder.h"

namespace service::testing {
namespace {

using gameclient::GameClient;

// ThreadSanitizer's shadow memory multiplies what the server's own allocations take.
#if defined(__SANITIZE_THREAD__)
constexpr size_t ResidentGrowthLimitKiB = 256 * 1024;
#else
constexpr size_t ResidentGrowthLimitKiB = 64 * 1024;
#endif
constexpr uint32_t LimitOfAnnouncedBody = 64 * 1024;
// Each closed connection stays listed, inert, for five minutes; this many show the cost. On a
// loaded machine the accept thread falls behind and connects wait for SYN retries, so the loop
// also ends after a while.
constexpr int LoopConnections = 400;
constexpr auto LoopDuration = std::chrono::seconds(10);
// The server serves this many connections at once and closes further ones at once.
constexpr size_t ServedConnections = 256;
constexpr int FloodConnections = 2000;
// Descriptors the server may open besides its connections (a cache file, a fetch, a refused
// connection on its way out).
constexpr size_t DescriptorSlack = 8;
// A generous bound: the flood's closes are seen on the data thread's next pass, well before the
// ten seconds after which silent connections are closed anyway.
constexpr int FreshClientAnsweredWithinMs = 5000;
// The descriptor limit of the server that runs out of them.
constexpr const char* ScarceDescriptors = "--nofile=64:64";
constexpr auto ShortageWatch = std::chrono::seconds(2);

// The test itself holds the flood's sockets.
void RaiseOwnDescriptorLimit() {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_GE(limit.rlim_max, static_cast<rlim_t>(FloodConnections + 64));
    limit.rlim_cur = limit.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
}

// Connected sockets to the port that send nothing; closed by their destructor.
class Flood {
public:
    Flood(int port, int count) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < count; ++i) {
            int peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (peer < 0) {
                break;
            }
            m_sockets.push_back(peer);
            if (::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
                ++m_connected;
            }
        }
    }
    ~Flood() { Close(); }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    int Connected() const { return m_connected; }
    void Close() {
        for (int peer : m_sockets) {
            ::close(peer);
        }
        m_sockets.clear();
    }

private:
    std::vector<int> m_sockets;
    int m_connected = 0;
};

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

std::string Bytes(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 37 + static_cast<size_t>(seed)) % 249);
    }
    return bytes;
}

std::string Header(uint32_t bodyLength) {
    std::string header;
    gameclient::AppendInt32(header, static_cast<int32_t>(gameclient::PacketMagic));
    gameclient::AppendInt32(header, static_cast<int32_t>(bodyLength));
    return header;
}

void Report(const char* attack, size_t beforeKiB, size_t afterKiB) {
    std::printf("[resident] %s: %zu KiB before, %zu KiB after\n", attack, beforeKiB, afterKiB);
}

class HostilePeerTest : public ::testing::Test {
protected:
    static constexpr const char* GoodName = "ok/good.swf";

    void SetUp() override {
        m_good = Bytes(20000, 1);
        m_content.Put(GoodName, m_good);
        m_files.emplace_back(GoodName, m_good);
    }

    void StartServer(const std::vector<std::string>& wrapper = {}) {
        WriteDictionary(m_dictionary / "hashdict.txt", m_files);
        m_server = std::make_unique<ResourceServerProcess>(m_cache.Path(), m_content.BaseUrl(),
                                                           m_dictionary / "hashdict.txt", wrapper);
        ASSERT_NE(m_server->Port(), 0);
        m_client = Connected();
        ASSERT_NE(m_client, nullptr);
        // Fetched once, then served from the cache for the rest of the test.
        ExpectGoodClientAnswered();
        ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(m_cache / GoodName); }));
        ExpectGoodClientAnswered();
    }

    std::unique_ptr<GameClient> Connected() {
        auto client = std::make_unique<GameClient>();
        if (!client->Connect(m_server->Port()) || !client->Handshake()) {
            return nullptr;
        }
        return client;
    }

    // Milliseconds until a new connection is served, or -1 when it is not within the bound.
    long long FreshClientAnswered(int boundMs) {
        const auto start = std::chrono::steady_clock::now();
        while (MillisecondsSince(start) < boundMs) {
            GameClient fresh;
            if (fresh.Connect(m_server->Port(), boundMs) && fresh.Handshake(boundMs)) {
                auto reply = fresh.GetFile(GoodName, boundMs);
                if (reply && reply->status == 0 && reply->content == m_good) {
                    return MillisecondsSince(start);
                }
            }
        }
        return -1;
    }

    void ExpectGoodClientAnswered() {
        auto reply = m_client->GetFile(GoodName);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->status, 0);
        EXPECT_TRUE(reply->content == m_good);
    }

    TempFolder m_cache;
    TempFolder m_dictionary;
    FaultContentServer m_content;
    std::string m_good;
    std::vector<std::pair<std::string, std::string>> m_files;
    std::unique_ptr<ResourceServerProcess> m_server;
    std::unique_ptr<GameClient> m_client;
};

TEST_F(HostilePeerTest, HugeAnnouncedPacketsAreClosedAndTricklersStayBounded) {
    StartServer();
    const size_t before = m_server->ResidentKiB();

    // Announcing gigabytes closes the connection at once, whether the header comes whole...
    std::vector<std::unique_ptr<GameClient>> announcers;
    for (int i = 0; i < 20; ++i) {
        announcers.push_back(Connected());
        ASSERT_NE(announcers.back(), nullptr);
        ASSERT_TRUE(announcers.back()->SendBytes(Header(0xFFFFFFFF) + "\x02" + "abc"));
    }
    for (auto& announcer : announcers) {
        EXPECT_TRUE(announcer->WaitForClose(10000));
    }
    ExpectGoodClientAnswered();

    // ...or a byte at a time; peers within the limit may trickle for as long as they like.
    std::vector<std::unique_ptr<GameClient>> huge;
    std::vector<std::unique_ptr<GameClient>> within;
    for (int i = 0; i < 20; ++i) {
        huge.push_back(Connected());
        within.push_back(Connected());
        ASSERT_NE(huge.back(), nullptr);
        ASSERT_NE(within.back(), nullptr);
        ASSERT_TRUE(within.back()->SendBytes(Header(LimitOfAnnouncedBody) + "\x02"));
    }
    const std::string hugeHeader = Header(0xFFFFFFF0);
    for (size_t round = 0; round < 30; ++round) {
        for (size_t i = 0; i < huge.size(); ++i) {
            if (round < hugeHeader.size()) {
                ASSERT_TRUE(huge[i]->SendBytes(hugeHeader.substr(round, 1)));
            }
            ASSERT_TRUE(within[i]->SendBytes("t"));
        }
        if (round % 5 == 0) {
            ExpectGoodClientAnswered();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (auto& peer : huge) {
        EXPECT_TRUE(peer->WaitForClose(10000));
    }
    // The peers within the limit finish their packet and are answered (a name of 't's that the
    // content server does not have).
    const std::string rest(LimitOfAnnouncedBody - 1 - 30, 't');
    for (auto& peer : within) {
        ASSERT_TRUE(peer->SendBytes(rest));
    }
    for (auto& peer : within) {
        auto reply = peer->ReceiveFileReply();
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->status, 1);
    }
    ExpectGoodClientAnswered();
    const size_t after = m_server->ResidentKiB();
    Report("huge announced packets and trickling peers", before, after);
    EXPECT_LT(after, before + ResidentGrowthLimitKiB);
}

TEST_F(HostilePeerTest, ConnectAndDisconnectInATightLoop) {
    StartServer();
    const size_t before = m_server->ResidentKiB();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_server->Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto loopEnd = std::chrono::steady_clock::now() + LoopDuration;
    int opened = 0;
    for (int i = 0; i < LoopConnections && std::chrono::steady_clock::now() < loopEnd; ++i) {
        ++opened;
        int peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(peer, 0);
        if (::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            switch (i % 4) {
                case 1:
                    ::send(peer, "ZRQM", 4, MSG_NOSIGNAL);
                    break;
                case 2:
                    ::send(peer, "ZRQM\xFF\xCC\xEE", 7, MSG_NOSIGNAL);
                    break;
                case 3: {
                    // Reset instead of an orderly close.
                    linger reset{1, 0};
                    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
                    break;
                }
                default:
                    break;
            }
        }
        ::close(peer);
        if (i % 100 == 99) {
            ExpectGoodClientAnswered();
        }
    }
    ExpectGoodClientAnswered();
    const size_t after = m_server->ResidentKiB();
    std::printf("[loop] %d connections opened and dropped\n", opened);
    Report("connections opened and dropped in a loop", before, after);
    EXPECT_LT(after, before + ResidentGrowthLimitKiB);
}

TEST_F(HostilePeerTest, FiveHundredConcurrentRequestsWhileTheContentServerIsSlow) {
    // Two requests on each of 250 connections: as many as the server serves at once, with room
    // for the good client.
    constexpr int Requests = 500;
    constexpr int Peers = 250;
    for (int i = 0; i < Requests; ++i) {
        std::string name = "ok/many/f" + std::to_string(i) + ".swf";
        std::string bytes = Bytes(1000 + static_cast<size_t>(i) * 10, i);
        m_content.Put(name, bytes);
        m_files.emplace_back(name, bytes);
    }
    StartServer();
    m_content.SetAnswerDelayMs(50);
    const size_t before = m_server->ResidentKiB();

    std::vector<std::unique_ptr<GameClient>> peers;
    for (int i = 0; i < Peers; ++i) {
        peers.push_back(Connected());
        ASSERT_NE(peers.back(), nullptr) << i;
        for (int request : {i, i + Peers}) {
            ASSERT_TRUE(
                peers.back()->RequestFile(request, 0, 0, "many", m_files[request + 1].first));
        }
    }
    auto started = std::chrono::steady_clock::now();
    ExpectGoodClientAnswered();
    std::printf("[latency] cached file while %d fetches wait: %lld ms\n", Requests,
                MillisecondsSince(started));

    for (int i = 0; i < Peers; ++i) {
        for (int answer = 0; answer < 2; ++answer) {
            // Fetches complete in any order.
            auto reply = peers[i]->ReceiveFileReply(60000);
            ASSERT_TRUE(reply.has_value()) << i;
            ASSERT_TRUE(reply->word1 == i || reply->word1 == i + Peers) << i;
            EXPECT_EQ(reply->status, 0) << i;
            EXPECT_TRUE(reply->content == m_files[reply->word1 + 1].second) << i;
        }
    }
    ExpectGoodClientAnswered();
    const size_t after = m_server->ResidentKiB();
    Report("500 concurrent requests, slow content server", before, after);
    EXPECT_LT(after, before + ResidentGrowthLimitKiB);
}

TEST_F(HostilePeerTest, FloodOfHeldConnectionsLeavesTheGameServedAndItsDescriptorsGoBack) {
    RaiseOwnDescriptorLimit();
    StartServer();
    const size_t idle = m_server->DescriptorCount();

    Flood flood(m_server->Port(), FloodConnections);
    EXPECT_EQ(flood.Connected(), FloodConnections);
    // The connections beyond the served ones are closed as they come, so the server never holds
    // many more descriptors than it serves connections.
    size_t most = 0;
    for (int sample = 0; sample < 20; ++sample) {
        most = std::max(most, m_server->DescriptorCount());
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    std::printf("[flood] %zu descriptors idle, at most %zu during the flood\n", idle, most);
    EXPECT_LE(most, idle + ServedConnections + DescriptorSlack);
    // The game's connection, open before the flood, is still served.
    ExpectGoodClientAnswered();

    flood.Close();
    const long long answeredMs = FreshClientAnswered(FreshClientAnsweredWithinMs);
    std::printf("[flood] new connection served %lld ms after the flood closed\n", answeredMs);
    EXPECT_GE(answeredMs, 0);
    EXPECT_TRUE(Eventually([&] { return m_server->DescriptorCount() <= idle; }))
        << m_server->DescriptorCount() << " descriptors, " << idle << " when idle";
}

TEST_F(HostilePeerTest, ServerOutOfDescriptorsPausesAcceptsAndServesAgainAfterwards) {
    StartServer({"/usr/bin/prlimit", ScarceDescriptors});
    const size_t idle = m_server->DescriptorCount();
    Flood flood(m_server->Port(), 200);
    ASSERT_TRUE(Eventually([&] { return m_server->DescriptorCount() >= 60; }));

    // Out of descriptors with connections waiting, the accept thread must wait, not spin.
    const uint64_t ticksBefore = m_server->ProcessorTicks();
    std::this_thread::sleep_for(ShortageWatch);
    const uint64_t ticksUsed = m_server->ProcessorTicks() - ticksBefore;
    const auto ticksPerSecond = static_cast<uint64_t>(::sysconf(_SC_CLK_TCK));
    std::printf("[descriptors] %llu clock ticks used in %lld s out of descriptors\n",
                static_cast<unsigned long long>(ticksUsed),
                static_cast<long long>(ShortageWatch.count()));
    // Waiting, it uses a few ticks; spinning, a core's worth, or on a loaded machine still a
    // third of one.
    EXPECT_LT(ticksUsed, ticksPerSecond * static_cast<uint64_t>(ShortageWatch.count()) / 5);

    flood.Close();
    EXPECT_GE(FreshClientAnswered(30000), 0);
    EXPECT_TRUE(Eventually([&] { return m_server->DescriptorCount() <= idle; }))
        << m_server->DescriptorCount() << " descriptors, " << idle << " when idle";
}

}  // namespace
}  // namespace service::testing

#include <gtest/gtest.h>

#include <atomic>

#include "SessionServerFixture.h"
#include "hashdict/FileHash.h"

namespace service {
namespace {

using testing::Eventually;
using testing::WriteFile;

class CountingServer : public CSessionServer {
public:
    // The data thread calls DestroyClientSocket, so it ends before this part of the object does.
    ~CountingServer() override { Stop(); }
    void DestroyClientSocket(hoplib::inet::socket::CCustomServerClientSocket* client) override {
        ++m_destroyed;
        CSessionServer::DestroyClientSocket(client);
    }
    std::atomic<int> m_destroyed{0};
};

class SessionLingerTest : public testing::SessionServerFixture<CountingServer> {
protected:
    static constexpr uint64_t ClosedAt = 1000;

    void ConfigureServer(CountingServer& server) override {
        server.SetTickSource([this] { return m_now.load(); });
    }

    // A completed request on another connection: the data thread has run a whole pass since the
    // previous one.
    void RoundTrip(gameclient::GameClient& probe) {
        auto reply = probe.GetFile("probe.png");
        ASSERT_TRUE(reply.has_value());
        ASSERT_EQ(reply->status, 0);
    }

    std::atomic<uint64_t> m_now{ClosedAt};
};

TEST_F(SessionLingerTest, ClosedConnectionIsDeletedFiveMinutesAfterItClosed) {
    WriteFile(m_cache / "probe.png", "x");
    ExpectInDictionary("probe.png", 1);
    auto leaving = ConnectedClient();
    auto probe = ConnectedClient();

    leaving->Close();
    // The poll that brings the probe's request also reports the close, which the next pass
    // records at the current tick.
    RoundTrip(*probe);
    RoundTrip(*probe);

    m_now = ClosedAt + CSessionServer::ClosedClientLingerMs - 1;
    RoundTrip(*probe);
    RoundTrip(*probe);
    EXPECT_EQ(m_server->m_destroyed.load(), 0);

    m_now = ClosedAt + CSessionServer::ClosedClientLingerMs;
    EXPECT_TRUE(Eventually([&] { return m_server->m_destroyed.load() == 1; }));
    RoundTrip(*probe);
    EXPECT_EQ(m_server->m_destroyed.load(), 1);
}

}  // namespace
}  // namespace service

#include <gtest/gtest.h>

#include <atomic>

#include "SessionServerFixture.h"
#include "service/SessionClient.h"

namespace service {
namespace {

using testing::WriteFile;

class ClientTagDeadlineTest : public testing::SessionServerFixture<> {
protected:
    static constexpr uint64_t Start = 5000;

    void ConfigureServer(CSessionServer& server) override {
        server.SetTickSource([this] { return m_now.load(); });
    }

    // A completed request on another connection: the data thread has run a whole pass since.
    void RoundTrip(gameclient::GameClient& probe) {
        auto reply = probe.GetFile("probe.png");
        ASSERT_TRUE(reply.has_value());
        ASSERT_EQ(reply->status, 0);
    }

    std::atomic<uint64_t> m_now{Start};
};

TEST_F(ClientTagDeadlineTest, ConnectionWithoutItsClientTagIsClosedAfterTenSeconds) {
    WriteFile(m_cache / "probe.png", "x");
    ExpectInDictionary("probe.png", 1);
    auto probe = ConnectedClient();
    gameclient::GameClient silent;
    ASSERT_TRUE(silent.Connect(m_port));
    gameclient::GameClient partial;
    ASSERT_TRUE(partial.Connect(m_port));
    ASSERT_TRUE(partial.SendBytes("ZR"));
    // Both are accepted, and so have their connect tick, before the clock moves.
    ASSERT_TRUE(testing::Eventually([&] { return m_server->OpenConnections() == 3; }));

    m_now = Start + CSessionClient::ClientTagDeadlineMs - 1;
    RoundTrip(*probe);
    RoundTrip(*probe);
    EXPECT_FALSE(silent.WaitForClose(0));
    EXPECT_FALSE(partial.WaitForClose(0));

    m_now = Start + CSessionClient::ClientTagDeadlineMs;
    EXPECT_TRUE(silent.WaitForClose());
    EXPECT_TRUE(partial.WaitForClose());
    // The game's own connection, tagged at once, stays.
    RoundTrip(*probe);
}

}  // namespace
}  // namespace service

// Addresses of other schemes libcurl speaks would carry a name's bytes raw to any port (gopher,
// dict, telnet) or read local files: the client takes http and https only, also on redirects.
#include <gtest/gtest.h>
#include <poll.h>

#include <string>
#include <vector>

#include "HttpClientFixture.h"
#include "testing/LoopbackListener.h"

namespace {

bool ConnectionWaiting(const testsupport::LoopbackListener& listener) {
    pollfd wait{listener.Handle(), POLLIN, 0};
    return ::poll(&wait, 1, 0) > 0;
}

TEST_F(HttpClientTest, OtherSchemesFailWithoutAConnectionAlsoWhenRedirectedTo) {
    testsupport::LoopbackListener listener;
    ASSERT_NE(listener.Port(), 0);
    const std::string target = "127.0.0.1:" + std::to_string(listener.Port());
    const std::vector<std::string> addresses = {
        "gopher://" + target + "/_FLUSHALL%0D%0ASET%20owned%201%0D%0A",
        "dict://" + target + "/FLUSHALL",
        "telnet://" + target + "/",
        "file:///etc/hostname",
        m_server.Url("/goto/gopher://" + target + "/_FLUSHALL"),
        m_server.Url("/goto/dict://" + target + "/FLUSHALL"),
        m_server.Url("/goto/file:///etc/hostname"),
    };
    for (size_t i = 0; i < addresses.size(); ++i) {
        Submit(m_collector.Get(addresses[i], static_cast<int>(i)));
    }
    ASSERT_TRUE(m_collector.RunUntil(addresses.size()));
    for (const DeliveredResponse& response : m_collector.Delivered()) {
        EXPECT_FALSE(response.success) << response.url;
        EXPECT_TRUE(response.body.empty()) << response.url;
    }
    EXPECT_FALSE(ConnectionWaiting(listener));
}

}  // namespace

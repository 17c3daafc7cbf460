/*
 * Tests the public-address lookup, the client-info request sent to the movie and the text form of
 * a hardware address. EchoPage is a real HTTP server on loopback. It runs on its own thread and
 * answers every request with one fixed response, so QueryPublicAddress and SendClientInfo can be
 * checked against success, a missing address, an HTTP error and a closed port. RecordingCaller
 * collects each request sent to the movie as UTF-8, so the exact invoke XML can be compared.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "bridge/AdapterAddress.h"
#include "bridge/ClientInfo.h"
#include "bridge/MovieCall.h"
#include "bridge/PublicAddress.h"
#include "support/Utf8.h"
#include "testing/LoopbackListener.h"

namespace {

// A real HTTP server on loopback that answers every request with one fixed response.
class EchoPage {
public:
    explicit EchoPage(std::string response) : m_response(std::move(response)) {
        // m_listener is declared before m_thread, so it is already listening when Serve starts
        // accepting connections.
        m_thread = std::thread([this] { Serve(); });
    }
    ~EchoPage() {
        // Shutdown makes Accept return a negative value, which ends Serve, so the join cannot
        // hang.
        m_listener.Shutdown();
        m_thread.join();
    }
    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(m_listener.Port()) + "/ip";
    }

private:
    void Serve() {
        for (;;) {
            const int client = m_listener.Accept();
            if (client < 0) {
                return;
            }
            std::string request;
            char buffer[1024];
            // Reads only until the blank line that ends the headers, or until the peer closes. The
            // request itself is never inspected.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = read(client, buffer, sizeof buffer);
                if (got <= 0) {
                    break;
                }
                request.append(buffer, static_cast<size_t>(got));
            }
            [[maybe_unused]] const ssize_t sent =
                write(client, m_response.data(), m_response.size());
            close(client);
        }
    }

    std::string m_response;
    testsupport::LoopbackListener m_listener;
    std::thread m_thread;
};

std::string Page(const std::string& status, const std::string& body) {
    // Connection: close together with an exact Content-Length tells the client where the body
    // ends.
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

class RecordingCaller : public game::IMovieCaller {
public:
    bool HasFlashControl() const override { return true; }
    void CallFunction(const std::wstring& request) override {
        requests.push_back(hoplib::string::WideToUtf8(request));
    }
    void ShowMessage(const std::string&) override {}
    std::vector<std::string> requests;
};

}  // namespace

TEST(PublicAddress, EchoedAddressIsTheFirstBracketedLine) {
    const std::pair<const char*, const char*> found[] = {
        {"<html>\n<body>您的IP是：[203.0.113.7] 来自：某地\n[1.1.1.1]</body>", "203.0.113.7"},
        {"only [open\nthen ]x[ reversed\n[2.2.2.2]", ""},
        {"[a][b]", "a"},
        {"[]", ""},
    };
    for (const auto& [answer, address] : found) {
        // Starting from "unset" shows that a found result always overwrites the output, even with
        // an empty address.
        std::string result = "unset";
        EXPECT_TRUE(game::FindEchoedAddress(answer, result)) << answer;
        EXPECT_EQ(result, address) << answer;
    }
    std::string result;
    EXPECT_FALSE(game::FindEchoedAddress("no address\n[ only open\nonly close ]", result));
}

// A 404 status is unreachable even though its body holds a bracketed address, and a 200 page
// without brackets is missing.
TEST(PublicAddress, ThreeStatusesFromARealPage) {
    std::string address;
    {
        EchoPage page(Page("200 OK", "Your address: [198.51.100.4]\n"));
        EXPECT_EQ(game::QueryPublicAddress(page.Url(), address), game::PublicAddressFound);
        EXPECT_EQ(address, "198.51.100.4");
    }
    {
        EchoPage page(Page("200 OK", "no address here\n"));
        EXPECT_EQ(game::QueryPublicAddress(page.Url(), address), game::PublicAddressMissing);
    }
    {
        EchoPage page(Page("404 Not Found", "[10.0.0.1]"));
        EXPECT_EQ(game::QueryPublicAddress(page.Url(), address), game::PublicAddressUnreachable);
    }
    std::string closedUrl;
    {
        EchoPage page(Page("200 OK", ""));
        closedUrl = page.Url();
    }
    EXPECT_EQ(game::QueryPublicAddress(closedUrl, address), game::PublicAddressUnreachable);
    EXPECT_EQ(game::QueryPublicAddress("file:///etc/hostname", address),
              game::PublicAddressUnreachable);
}

TEST(ClientInfo, SendsAdapterEchoedAddressAndFrom) {
    const std::string mac = game::HardwareAddressText(game::FirstAdapterAddress());
    // The text is six two-digit hex bytes and five dashes, 17 characters in all.
    ASSERT_EQ(mac.size(), 17u);
    RecordingCaller caller;
    {
        EchoPage page(Page("200 OK", "[192.0.2.9]"));
        game::SendClientInfo(caller, page.Url(), "qq");
    }
    game::SendClientInfo(caller, "http://127.0.0.1:1/", "");
    ASSERT_EQ(caller.requests.size(), 2u);
    const std::string open = "<invoke name=\"ClientCallJs\"><arguments><string>5</string><string>";
    EXPECT_EQ(caller.requests[0], open + mac +
                                      "</string><string>192.0.2.9</string><string>qq</string>"
                                      "</arguments></invoke>");
    EXPECT_EQ(caller.requests[1],
              open + mac + "</string><string>127.0.0.1</string></arguments></invoke>");
}

TEST(ClientInfo, AddressText) {
    // An empty array gives six zero bytes. Bytes are written as lower-case hex, as in
    // 0a-bc-de-f0-01-ff.
    EXPECT_EQ(game::HardwareAddressText({}), "00-00-00-00-00-00");
    EXPECT_EQ(game::HardwareAddressText({0x0a, 0xbc, 0xde, 0xf0, 0x01, 0xff}), "0a-bc-de-f0-01-ff");
}

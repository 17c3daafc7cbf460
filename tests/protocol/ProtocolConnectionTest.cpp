/*
 * Drives the connection protocol end to end over loopback, covering policy requests, the client
 * tag, and packet framing when packets are split, merged, preceded by garbage or empty.
 * Connections greet and then echo each packet. A shared Probe counts the bytes the server has
 * actually read. SendInPieces uses that count to hold each piece back until the earlier ones are
 * consumed, so every piece lands in its own read. Each case checks the reply bytes and the log
 * lines the server writes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SocketTestSupport.h"
#include "TestServer.h"
#include "protocol/CustomZRServerClientSocket.h"
#include "protocol/PacketWriter.h"
#include "protocol/SessionProtocol.h"
#include "testing/LogRecorder.h"

using nettest::Packet;
using nettest::TestPeer;
using nettest::TestServer;
using nettest::WaitUntil;

namespace {

// One Probe is shared by the fixture and every connection it creates. It is written from the
// server's data thread and read from the test thread, hence atomic.
struct Probe {
    std::atomic<size_t> receivedBytes{0};
};

// Greets after the tag and echoes every packet it is given, byte for byte.
class EchoSessionClient : public service::CCustomZRServerClientSocket {
public:
    explicit EchoSessionClient(std::shared_ptr<Probe> probe) : m_probe(std::move(probe)) {}

    // Only positive results are added, so errors and an orderly close leave the count unchanged.
    int Recv(void* buffer, int size, int flags) override {
        int received = CCustomZRServerClientSocket::Recv(buffer, size, flags);
        if (received > 0) {
            m_probe->receivedBytes += static_cast<size_t>(received);
        }
        return received;
    }
    bool CheckClientTag(const uint8_t* tag) override {
        return std::memcmp(tag, service::ClientTag.data(), service::ClientTagBytes) == 0;
    }
    void OnHandshake() override {
        service::QueueRawBytes(*this, service::Greeting.data(), service::Greeting.size());
    }
    void DispatchCommand(uint8_t command, service::CPacketReader& reader) override {
        auto* packet = service::BeginPacket(*this, command);
        service::WriteBytes(packet, reader.Position(), reader.Remaining());
        service::EndPacket(packet);
    }

private:
    std::shared_ptr<Probe> m_probe;
};

// The policy reply expected on the wire is two fixed leading bytes, the policy XML and a
// terminating NUL. The first test pins its total at 111 bytes.
std::string PolicyReply() {
    std::string reply("\x6c\x00", 2);
    reply += service::PolicyXml;
    reply += '\0';
    return reply;
}

class ProtocolConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = server.StartOnLoopback();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(server.StartDataThread());
    }

    // Sends each piece once the server has received everything before it, so each piece lands
    // in a read of its own.
    void SendInPieces(TestPeer& peer, const std::vector<std::string>& pieces) {
        size_t total = 0;
        for (const std::string& piece : pieces) {
            // Waits until the server has read exactly the bytes sent so far. Because total starts
            // at 0 and the probe is reset per connection, the first piece goes out at once.
            // Without this wait, TCP could merge pieces into one read and the split cases would
            // not be split.
            ASSERT_TRUE(WaitUntil([&] { return probe->receivedBytes.load() == total; }));
            peer.Send(piece);
            total += piece.size();
        }
    }

    std::shared_ptr<Probe> probe = std::make_shared<Probe>();
    TestServer server{[this] { return new EchoSessionClient(probe); }};
    int port = 0;
};

}  // namespace

TEST_F(ProtocolConnectionTest, PolicyRequestIsAnsweredOnceThenTheTagIsAccepted) {
    testsupport::LogRecorder log;
    TestPeer peer(port);
    // The request is sent with its trailing NUL, 23 bytes in all, which is the data size the log
    // line below reports.
    peer.Send(std::string("<policy-file-request/>\0", 23));
    std::string reply = PolicyReply();
    ASSERT_EQ(reply.size(), 111u);
    EXPECT_EQ(peer.ReadExactly(111), reply);
    EXPECT_TRUE(log.Contains(L"Send policy datasize= 23"));

    std::string packet = Packet(std::string("\x02payload", 8));
    peer.Send("ZRQM" + packet);
    EXPECT_EQ(peer.ReadExactly(4 + packet.size()), "ZHZX" + packet);
    // The policy reply is sent only once per connection. The tagged packet afterwards gets the
    // greeting and its echo, with no second policy reply.
    EXPECT_EQ(log.Count(L"Send policy datasize="), 1);
}

TEST_F(ProtocolConnectionTest, TagPlusPacketOfTwentyThreeBytesIsTakenForAPolicyRequest) {
    TestPeer peer(port);
    std::string packet = Packet(std::string(11, '\x02'));
    // The 4-byte tag plus an 8-byte header and an 11-byte body makes 23 bytes, the size of a
    // policy request. The server answers this with the policy reply instead of the greeting.
    ASSERT_EQ(4 + packet.size(), 23u);
    peer.Send("ZRQM" + packet);
    EXPECT_EQ(peer.ReadExactly(111), PolicyReply());
}

TEST_F(ProtocolConnectionTest, WrongTagClosesWithoutReply) {
    testsupport::LogRecorder log;
    TestPeer peer(port);
    peer.Send("ZRQX" + Packet("\x02"));
    // An empty result means the stream ended with no bytes at all, so no greeting was sent before
    // the close.
    EXPECT_EQ(peer.ReadExactly(1), "");
    EXPECT_TRUE(log.WaitFor(L"check 失败，关闭"));
}

struct FramingCase {
    const char* name;
    std::vector<std::string> pieces;
    std::string reply;
    std::vector<std::wstring> logs;
};

TEST_F(ProtocolConnectionTest, FramingCases) {
    const std::string a =
        Packet(std::string("\x02"
                           "first",
                           6));
    const std::string b =
        Packet(std::string("\x01"
                           "second",
                           7));
    const std::string c = Packet(std::string("\x07", 1));
    // The 8-byte header plus a 20-byte body is 28 bytes. The cuts at 8 and 18 send the header
    // alone, then 10 body bytes, then the last 10.
    const std::string twenty = Packet(std::string("\x02") + std::string(19, 'z'));
    const std::string emptyBody = Packet("");
    const std::wstring refound =
        L"Swf Client recv invalid server data, proto header refound after ";
    // Five junk bytes before a packet are logged as skipped ("refound after 5 bytes"). A packet
    // with an empty body is logged as too small and is not echoed, yet the packet after it still
    // is.
    const FramingCase cases[] = {
        {"tag split over two reads", {"ZR", "QM", a}, "ZHZX" + a, {}},
        {"tag and first packet in one read", {"ZRQM" + a}, "ZHZX" + a, {}},
        {"garbage before a packet", {"ZRQM", "12345" + a}, "ZHZX" + a, {refound + L"5 bytes"}},
        {"packet split over three reads",
         {"ZRQM", twenty.substr(0, 8), twenty.substr(8, 10), twenty.substr(18)},
         "ZHZX" + twenty,
         {}},
        {"several packets in one read", {"ZRQM", a + b + c}, "ZHZX" + a + b + c, {}},
        {"zero-length body",
         {"ZRQM", emptyBody + a},
         "ZHZX" + a,
         {L"Swf Client recv invalid server packet, packet size to few(0)"}},
    };
    for (const FramingCase& framing : cases) {
        testsupport::LogRecorder log;
        // Reset for each connection, so SendInPieces compares only against this connection's
        // bytes.
        probe->receivedBytes = 0;
        TestPeer peer(port);
        SendInPieces(peer, framing.pieces);
        EXPECT_EQ(peer.ReadExactly(framing.reply.size()), framing.reply) << framing.name;
        for (const std::wstring& line : framing.logs) {
            EXPECT_TRUE(log.WaitFor(line)) << framing.name;
        }
        // Cases that expect no log lines must also produce no "invalid" line of any kind.
        if (framing.logs.empty()) {
            EXPECT_FALSE(log.Contains(L"invalid")) << framing.name;
        }
    }
}

TEST_F(ProtocolConnectionTest, GarbageWithoutHeaderKeepsItsLastThreeBytes) {
    testsupport::LogRecorder log;
    TestPeer peer(port);
    peer.Send("ZRQM");
    ASSERT_EQ(peer.ReadExactly(4), "ZHZX");
    // Ten bytes with no header in them are dropped except the last three. When the real header
    // arrives, those three are reported as skipped, hence "refound after 3 bytes".
    peer.Send("0123456789");
    ASSERT_TRUE(log.WaitFor(L"Swf Client recv invalid server data, proto header can not be found"));
    std::string packet =
        Packet(std::string("\x02"
                           "after",
                           6));
    peer.Send(packet);
    EXPECT_EQ(peer.ReadExactly(packet.size()), packet);
    EXPECT_TRUE(
        log.WaitFor(L"Swf Client recv invalid server data, proto header refound after 3 bytes"));
}

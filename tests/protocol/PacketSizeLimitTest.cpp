/*
 * Checks the packet body size limit on a live loopback server. Each connection answers the client
 * tag with the greeting, then echoes every packet body back under the same command. Each test
 * connects a peer, sends the tag and packets, and watches for either the echo or the close with
 * its log line. The limit is tested one byte above it and exactly at it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SocketTestSupport.h"
#include "TestServer.h"
#include "protocol/CustomZRServerClientSocket.h"
#include "protocol/PacketWriter.h"
#include "protocol/SessionProtocol.h"
#include "testing/LogRecorder.h"

using nettest::LittleEndian32;
using nettest::Packet;
using nettest::TestPeer;
using nettest::TestServer;

namespace {

// Greets after the tag and echoes every packet body.
class EchoClient : public service::CCustomZRServerClientSocket {
public:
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
};

class PacketSizeLimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = server.StartOnLoopback();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(server.StartDataThread());
    }

    TestServer server{[] { return new EchoClient(); }};
    int port = 0;
};

// Builds a bare packet header with no body: the magic, then the announced body length, both as
// 32-bit little-endian values.
std::string Header(uint32_t bodyLength) {
    return LittleEndian32(service::PacketMagic) + LittleEndian32(bodyLength);
}

// A peer that announced a body of gigabytes and then trickled it made the connection buffer all
// of it; the announcement alone now closes the connection.
TEST_F(PacketSizeLimitTest, AnnouncedBodyAboveTheLimitClosesAtOnce) {
    // Tries one byte over the limit and then the largest 32-bit value. A valid packet goes first,
    // so the oversized header is met mid-stream. Only one body byte follows it, so the close must
    // come from the announced length alone.
    for (uint32_t announced : {service::MaxPacketBodyBytes + 1, 0xFFFFFFFFu}) {
        testsupport::LogRecorder log;
        TestPeer peer(port);
        const std::string valid = Packet("\x02ok");
        peer.Send("ZRQM" + valid + Header(announced) + "\x02");
        EXPECT_TRUE(peer.WaitForClose()) << announced;
        EXPECT_TRUE(log.WaitFor(L"Swf Client recv invalid server packet, packet size too large(" +
                                std::to_wstring(announced) + L"), closed"));
    }
}

TEST_F(PacketSizeLimitTest, BodyOfExactlyTheLimitIsServed) {
    TestPeer peer(port);
    peer.Send("ZRQM");
    ASSERT_EQ(peer.ReadExactly(4), "ZHZX");
    // The body is the command byte plus MaxPacketBodyBytes - 1 filler bytes, so its length is
    // exactly the limit. The echo must match it byte for byte.
    const std::string packet = Packet("\x02" + std::string(service::MaxPacketBodyBytes - 1, 'b'));
    peer.Send(packet);
    EXPECT_EQ(peer.ReadExactly(packet.size()), packet);
}

}  // namespace

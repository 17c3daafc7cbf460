/*
 * Checks the packet writer's byte layout against a send pool that sends nothing, so each packet
 * can be read back directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/SendPacketPool.h"
#include "protocol/PacketWriter.h"

using hoplib::inet::socket::CDataPacket;
using hoplib::inet::socket::CSendPacketPool;

namespace {

// The queued packet's bytes; the pool sends nothing by itself, so it is read back from the
// packet before it is queued.
std::string Contents(const CDataPacket* packet) {
    return std::string(reinterpret_cast<const char*>(packet->MemoryBegin()), packet->Size());
}

}  // namespace

TEST(ProtocolWriterTest, PacketCarriesMagicBodyLengthAndFields) {
    CSendPacketPool pool;
    CDataPacket* packet = service::BeginPacket(pool, 2);
    service::WriteInt32(packet, 0x01020304);
    service::WriteString(packet, "tag");
    service::WriteByte(packet, 0);
    service::WriteBytes(packet, "xyz", 3);
    // The body is command 2, the int32 in little-endian order, count 3 with "tag" and a NUL, the
    // byte 0, then the raw "xyz", 15 bytes in all. The header ends with that length, 0x0f.
    std::string body = std::string("\x02\x04\x03\x02\x01\x03\x00tag\x00\x00xyz", 15);
    std::string header = std::string("\xff\xcc\xee\xcc\x0f\x00\x00\x00", 8);
    int freeBefore = pool.FreePacketCount();
    service::EndPacket(packet);
    EXPECT_EQ(Contents(packet), header + body);
    // The free-packet count is the same after EndPacket as before it.
    EXPECT_EQ(pool.FreePacketCount(), freeBefore);
}

TEST(ProtocolWriterTest, StringCountAlwaysMatchesTheBytesWritten) {
    CSendPacketPool pool;
    CDataPacket* packet = pool.AllocPacket();
    // 70000 bytes do not fit the 16-bit count, so the writer stores 0xFFFF and writes only 65535
    // bytes plus the NUL, keeping the count and the bytes in step.
    service::WriteString(packet, std::string(70000, 'q'));
    std::string bytes = Contents(packet);
    ASSERT_EQ(bytes.size(), 2u + 65535u + 1u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xFF);
    EXPECT_EQ(bytes.back(), '\0');
    pool.QueuePacket(packet);
}

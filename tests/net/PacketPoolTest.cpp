/*
 * Checks the send packet pool and its packets. The pool hands out empty packets, refilling its
 * free list 64 at a time, and takes them back through QueuePacket. A packet's buffer grows in
 * 256-byte steps, and its tail can be written in place and then committed. Free memory is released
 * only past a threshold, and a socket keeps a sent packet's memory only up to a limit.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "net/CustomWorkSocket.h"
#include "net/SendPacketPool.h"

using hoplib::inet::socket::CCustomWorkSocket;
using hoplib::inet::socket::CDataPacket;
using hoplib::inet::socket::CSendPacketPool;

TEST(PacketPoolTest, RefillsSixtyFourEmptyPacketsAtOnce) {
    CSendPacketPool pool;
    CDataPacket* packet = pool.AllocPacket();
    // The first allocation refills 64 packets and hands one out, so 63 stay free.
    EXPECT_EQ(pool.FreePacketCount(), 63);
    EXPECT_EQ(packet->Size(), 0u);
    EXPECT_EQ(packet->Owner(), &pool);
}

TEST(PacketPoolTest, EmptyPacketGoesStraightBackToTheFreeList) {
    CSendPacketPool pool;
    CDataPacket* packet = pool.AllocPacket();
    // A packet queued with no bytes is not sent but returned to the free list.
    pool.QueuePacket(packet);
    EXPECT_EQ(pool.FreePacketCount(), 64);
    // The packet just returned is the next one handed out.
    EXPECT_EQ(pool.AllocPacket(), packet);
}

TEST(PacketPoolTest, GrowsInSteps256KeepingItsBytes) {
    struct Case {
        size_t bytes;
        size_t capacity;
    };
    // Capacity rounds up to a multiple of 256: 257 becomes 512 and 1000 becomes 1024, while 1 and
    // 256 both give 256.
    for (Case c : {Case{1, 256}, Case{256, 256}, Case{257, 512}, Case{1000, 1024}}) {
        CSendPacketPool pool;
        CDataPacket* packet = pool.AllocPacket();
        packet->Append("ab", 2);
        // Growing the buffer must keep the two bytes already appended.
        packet->Reserve(c.bytes);
        EXPECT_EQ(packet->Capacity(), c.capacity) << c.bytes;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(packet->MemoryBegin()), packet->Size()),
                  "ab");
        pool.QueuePacket(packet);
    }
}

TEST(PacketPoolTest, TailIsFilledInPlaceAndCountsOnlyOnceCommitted) {
    CSendPacketPool pool;
    CDataPacket* packet = pool.AllocPacket();
    packet->Append("ab", 2);
    // Room for 300 more bytes beyond the 2 held needs more than 256, so capacity becomes 512. The
    // returned pointer is the current data end.
    uint8_t* room = packet->ReserveTail(300);
    EXPECT_EQ(room, packet->DataEnd());
    EXPECT_EQ(packet->Capacity(), 512u);
    EXPECT_EQ(packet->Size(), 2u);
    std::memcpy(room, "cde", 3);
    // Only the commit adds the 3 written bytes to Size and moves Position to the new end.
    packet->CommitTail(3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(packet->MemoryBegin()), packet->Size()), "abcde");
    EXPECT_EQ(packet->Position(), packet->DataEnd());
    pool.QueuePacket(packet);
}

TEST(PacketPoolTest, TrimReleasesFreePacketsOnlyAboveFourMebibytes) {
    CSendPacketPool pool;
    CDataPacket* packet = pool.AllocPacket();
    // The free capacity stays below the threshold, so trimming keeps all 64 packets.
    packet->Reserve(CSendPacketPool::TrimThresholdBytes - 256);
    packet->Reset();
    pool.QueuePacket(packet);
    pool.TrimFreePackets();
    EXPECT_EQ(pool.FreePacketCount(), 64);

    packet = pool.AllocPacket();
    // Rounded up to 256, this capacity exceeds the threshold, so the trim drops every free packet.
    packet->Reserve(CSendPacketPool::TrimThresholdBytes + 1);
    packet->Reset();
    pool.QueuePacket(packet);
    pool.TrimFreePackets();
    EXPECT_EQ(pool.FreePacketCount(), 0);
    EXPECT_EQ(pool.FreeCapacityBytes(), 0u);
    // After the trim, a fresh refill hands out packets with no buffer.
    EXPECT_EQ(pool.AllocPacket()->Capacity(), 0u);
}

// A reply that carried a whole large file must not keep its memory in the pool once sent.
TEST(PacketPoolTest, SentPacketKeepsItsMemoryOnlyUpToTheKeptSize) {
    struct Case {
        size_t reserved;
        size_t capacityAfterSend;
    };
    const size_t kept = CSendPacketPool::KeptPacketBytes;
    // The first case expects capacity KeptPacketBytes after the send. The second, reserved at the
    // limit, expects the packet to come back with no memory.
    for (const Case& item : {Case{kept - 256, kept}, Case{kept, 0}}) {
        int pair[2];
        // The connected pair lets SendPending write on one end while the test reads the reply from
        // the other.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        CCustomWorkSocket socket;
        socket.Attach(pair[0]);
        CDataPacket* packet = socket.AllocPacket();
        packet->Reserve(item.reserved);
        packet->Append("reply", 5);
        socket.QueuePacket(packet);
        EXPECT_EQ(socket.SendPending(), 5);
        char received[8];
        EXPECT_EQ(::recv(pair[1], received, sizeof(received), 0), 5);
        // This checks the packet that came back from the send, as the next one allocated.
        EXPECT_EQ(socket.AllocPacket()->Capacity(), item.capacityAfterSend) << item.reserved;
        ::close(pair[1]);
    }
}

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/SendPacketPool.h"

using hoplib::inet::socket::CDataPacket;
using hoplib::inet::socket::CSendPacketPool;

TEST(PacketPoolTest, RefillsSixtyFourEmptyPacketsAtOnce) {
    CSendPacketPool pool;
    CDataPacket* packet = pool.AllocPacket();
    EXPECT_EQ(pool.FreePacketCount(), 63);
    EXPECT_EQ(packet->Size(), 0u);
    EXPECT_EQ(packet->Owner(), &pool);
}

TEST(PacketPoolTest, EmptyPacketGoesStraightBackToTheFreeList) {
    CSendPacketPool pool;
    CDataPacket* packet = pool.AllocPacket();
    pool.QueuePacket(packet);
    EXPECT_EQ(pool.FreePacketCount(), 64);
    EXPECT_EQ(pool.AllocPacket(), packet);
}

TEST(PacketPoolTest, GrowsInSteps256KeepingItsBytes) {
    struct Case {
        size_t bytes;
        size_t capacity;
    };
    for (Case c : {Case{1, 256}, Case{256, 256}, Case{257, 512}, Case{1000, 1024}}) {
        CSendPacketPool pool;
        CDataPacket* packet = pool.AllocPacket();
        packet->Append("ab", 2);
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
    uint8_t* room = packet->ReserveTail(300);
    EXPECT_EQ(room, packet->DataEnd());
    EXPECT_EQ(packet->Capacity(), 512u);
    EXPECT_EQ(packet->Size(), 2u);
    std::memcpy(room, "cde", 3);
    packet->CommitTail(3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(packet->MemoryBegin()), packet->Size()), "abcde");
    EXPECT_EQ(packet->Position(), packet->DataEnd());
    pool.QueuePacket(packet);
}

TEST(PacketPoolTest, TrimReleasesFreePacketsOnlyAboveFourMebibytes) {
    CSendPacketPool pool;
    CDataPacket* packet = pool.AllocPacket();
    packet->Reserve(CSendPacketPool::TrimThresholdBytes - 256);
    packet->Reset();
    pool.QueuePacket(packet);
    pool.TrimFreePackets();
    EXPECT_EQ(pool.FreePacketCount(), 64);

    packet = pool.AllocPacket();
    packet->Reserve(CSendPacketPool::TrimThresholdBytes + 1);
    packet->Reset();
    pool.QueuePacket(packet);
    pool.TrimFreePackets();
    EXPECT_EQ(pool.FreePacketCount(), 0);
    EXPECT_EQ(pool.FreeCapacityBytes(), 0u);
    EXPECT_EQ(pool.AllocPacket()->Capacity(), 0u);
}

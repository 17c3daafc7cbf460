/*
 * Owns every packet of a connection in m_records. The free list hands packets out and the send
 * queue takes them back. AllocPacket refills the free list 64 packets at a time,
 * RecycleSentPackets returns sent packets to it, and TrimFreePackets destroys idle packets once
 * they hold too much memory.
 */
#include "net/SendPacketPool.h"

#include <malloc.h>

#include <unordered_set>

namespace hoplib::inet::socket {

using sync::lock::LockHolder;

CSendPacketPool::CSendPacketPool() : m_sendQueue(&m_sendQueueLock), m_freeList(&m_freeListLock) {}

// The records own their memory; the lists only point at them.
CSendPacketPool::~CSendPacketPool() = default;

CDataPacket* CSendPacketPool::AllocPacket() {
    LockHolder hold(&m_freeListLock);
    if (m_freeList.Count() == 0) {
        for (int i = 0; i < PacketsPerRefill; ++i) {
            m_records.push_back(std::make_unique<CDataPacket>(this));
            m_freeList.PushBack(m_records.back().get());
        }
    }
    int last = m_freeList.Count() - 1;
    // Taken from the end, so the most recently returned packet, likely still holding memory, is
    // reused first.
    CDataPacket* packet = m_freeList[last];
    m_freeList.RemoveAt(last);
    // Clears any bytes or file tail left from the packet's last use.
    packet->Reset();
    return packet;
}

void CSendPacketPool::QueuePacket(CDataPacket* packet) {
    // Nothing to send: the packet goes straight back to the free list.
    if (packet->Size() == 0 && packet->FileTailPending() == 0) {
        m_freeList.Add(packet);
        return;
    }
    // Position was the write cursor; sending starts from the first byte.
    packet->RewindToSend();
    m_sendQueue.Append(packet);
}

void CSendPacketPool::RecycleSentPackets() {
    LockHolder hold(&m_freeListLock);
    bool released = false;
    for (CDataPacket* packet : m_sendQueue) {
        // Example: a packet grown to 524288 bytes (more than 262144) frees its block, while a
        // 65536-byte packet keeps its block.
        if (packet->Capacity() > KeptPacketBytes) {
            packet->ReleaseMemory();
            released = true;
        }
        m_freeList.PushBack(packet);
    }
    // The queue drops its pointers; the packets are now only on the free list.
    m_sendQueue.Forget();
    if (released) {
        // The allocator keeps freed blocks of this size for itself; the system gets them back.
        ::malloc_trim(0);
    }
}

void CSendPacketPool::TrimFreePackets() {
    if (FreeCapacityBytes() <= TrimThresholdBytes) {
        return;
    }
    LockHolder hold(&m_freeListLock);
    // The set makes each lookup fast; erasing a record destroys its packet.
    std::unordered_set<CDataPacket*> released(m_freeList.begin(), m_freeList.end());
    std::erase_if(m_records,
                  [&released](const auto& record) { return released.contains(record.get()); });
    // The list pointed at packets that were just destroyed.
    m_freeList.Clear();
}

int CSendPacketPool::FreePacketCount() {
    LockHolder hold(&m_freeListLock);
    return m_freeList.Count();
}

size_t CSendPacketPool::FreeCapacityBytes() {
    LockHolder hold(&m_freeListLock);
    size_t total = 0;
    for (CDataPacket* packet : m_freeList) {
        total += packet->Capacity();
    }
    return total;
}

}  // namespace hoplib::inet::socket

#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "net/DataPacket.h"
#include "support/List.h"
#include "support/Lock.h"

namespace hoplib::inet::socket {

// Outgoing packets of one connection: a free list to fill from and a send queue that any thread
// may add to. Sending itself is done by the work socket that mixes the pool in.
class CSendPacketPool {
public:
    static constexpr int PacketsPerRefill = 64;
    static constexpr size_t TrimThresholdBytes = 4194304;
    // A sent packet larger than this gives its memory back at once instead of keeping it for the
    // next reply: such packets carry whole files read on a first request, which a later request
    // for the same file does not need again.
    static constexpr size_t KeptPacketBytes = 262144;

    CSendPacketPool();
    ~CSendPacketPool();
    CSendPacketPool(const CSendPacketPool&) = delete;
    CSendPacketPool& operator=(const CSendPacketPool&) = delete;

    // An empty packet owned by this pool; hand it back through QueuePacket.
    CDataPacket* AllocPacket();
    // Any thread. An empty packet goes straight back to the free list.
    void QueuePacket(CDataPacket* packet);
    // Releases every free packet when their capacities sum to more than 4 MiB.
    void TrimFreePackets();

    int FreePacketCount();
    size_t FreeCapacityBytes();

protected:
    // The queue's main side, for the sending thread.
    class SendQueue : public container::CQueueList<CDataPacket> {
    public:
        using container::CQueueList<CDataPacket>::CQueueList;
        void Forget() { this->ForgetItems(); }
    };

    // Moves every packet of the main side of the send queue to the free list, releasing the memory
    // of those above KeptPacketBytes.
    void RecycleSentPackets();

    sync::lock::CCSLock m_sendQueueLock;
    sync::lock::CCSLock m_freeListLock;
    int m_nextToSend = 0;
    SendQueue m_sendQueue;

private:
    container::CLockList<CDataPacket> m_freeList;
    // Every record this pool made, so none outlives it; guarded by the free-list lock.
    std::vector<std::unique_ptr<CDataPacket>> m_records;
};

}  // namespace hoplib::inet::socket

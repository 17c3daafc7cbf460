#pragma once

#include <cstdint>

#include "net/CustomSocket.h"
#include "net/RecvBuffer.h"
#include "net/SendPacketPool.h"
#include "net/TickSource.h"

namespace hoplib::inet::socket {

// A socket that runs a work cycle on the data thread: receive, process, periodic work, send.
class CCustomWorkSocket : public CCustomSocket, public CSendPacketPool {
public:
    static constexpr int RecvChunkBytes = 4096;
    static constexpr size_t RecvGrowBytes = 8192;

    CCustomWorkSocket();
    ~CCustomWorkSocket() override;

    // Also empties both receive buffers.
    void NotifyDisconnected() override;
    // Consumes the process buffer; the base class discards what arrived.
    virtual void ProcessRecvData(CRecvBuffer& buffer);
    virtual void OnPeriodic() {}
    // One work cycle: ReceiveAndProcess, then SendQueued.
    virtual void Run();
    // Receives what arrived, processes it and runs the periodic work.
    void ReceiveAndProcess();
    // Sends what is queued, unless sending is off.
    void SendQueued();

    // Sends queued packets in order, continuing a partly sent one first, file tails straight from
    // their files. Bytes sent.
    int64_t SendPending();

    void SetTickSource(TickSource source);
    uint64_t Now() const { return m_tickSource(); }
    const TickSource& GetTickSource() const { return m_tickSource; }

    uint64_t LastActivityTick() const { return m_lastActivityTick; }
    void SetLastActivityTick(uint64_t tick) { m_lastActivityTick = tick; }
    uint64_t ConnectTick() const { return m_connectTick; }
    void SetConnectTick(uint64_t tick) { m_connectTick = tick; }

    // Scheduling facts for the data thread's wait, all on the data thread.
    // Bytes were handed to the process buffer and have not been processed yet.
    bool HasInputToProcess() const { return m_inputWaiting; }
    bool HasPendingSend();
    // The wait found the socket readable (or closed); until then receiving is skipped.
    void SetMayBeReadable() { m_mayBeReadable = true; }

protected:
    // Called by ProcessRecvData when it is done with the process buffer: swaps the buffers when
    // the process buffer is used up, else appends the landing data behind what is left of it.
    void HandOverBuffers();

private:
    void ReceiveAvailable();
    // Sends what the socket takes of the packet's file tail; closes the connection when the file
    // ends early. Bytes sent.
    int64_t SendFileTail(CDataPacket& packet);

    TickSource m_tickSource;
    uint64_t m_lastActivityTick = 0;
    uint64_t m_connectTick = 0;
    bool m_inputWaiting = false;
    bool m_mayBeReadable = true;
    CRecvBuffer m_buffers[2];
    CRecvBuffer* m_landingBuffer = &m_buffers[0];
    CRecvBuffer* m_processBuffer = &m_buffers[1];
};

}  // namespace hoplib::inet::socket

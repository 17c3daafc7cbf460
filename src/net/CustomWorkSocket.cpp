/*
 * Drives one connection per work cycle on the data thread. ReceiveAvailable reads the socket into
 * the landing buffer. The overridable ProcessRecvData consumes the process buffer and calls
 * HandOverBuffers to bring the landing bytes over. OnPeriodic runs next. Then SendPending drains
 * the send queue inherited from CSendPacketPool: packet bytes go through Send and file tails
 * through sendfile. The two CRecvBuffer objects swap roles through two pointers. m_mayBeReadable
 * and m_inputWaiting tell the data thread's wait whether to read and whether to process.
 */
#include "net/CustomWorkSocket.h"

#include <sys/sendfile.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "net/Sigpipe.h"

namespace hoplib::inet::socket {

CCustomWorkSocket::CCustomWorkSocket() : m_tickSource(SystemTickSource()) {}

CCustomWorkSocket::~CCustomWorkSocket() = default;

void CCustomWorkSocket::SetTickSource(TickSource source) {
    m_tickSource = std::move(source);
}

void CCustomWorkSocket::NotifyDisconnected() {
    CCustomSocket::NotifyDisconnected();
    // Nothing queued is sent any more; files of file tails are let go now rather than when the
    // connection object goes.
    m_sendQueue.Merge();
    for (CDataPacket* packet : m_sendQueue) {
        packet->ReleaseFileTail();
    }
    // Clearing keeps the buffers' memory, so a reused socket does not grow them again.
    m_landingBuffer->Clear();
    m_processBuffer->Clear();
    // A closed connection must not make the data thread schedule processing.
    m_inputWaiting = false;
}

void CCustomWorkSocket::ProcessRecvData(CRecvBuffer& buffer) {
    // Everything is dropped, so HandOverBuffers always takes its swapping branch here.
    buffer.ConsumeAll();
    HandOverBuffers();
}

void CCustomWorkSocket::Run() {
    ReceiveAndProcess();
    SendQueued();
}

void CCustomWorkSocket::ReceiveAndProcess() {
    if (IsConnected()) {
        ReceiveAvailable();
        // Recv may have closed the socket (peer shutdown or error), so the state is checked again.
        if (IsConnected()) {
            // Cleared before processing; HandOverBuffers sets it again when bytes stay behind.
            m_inputWaiting = false;
            ProcessRecvData(*m_processBuffer);
        }
    }
    // Periodic work runs even without a connection.
    OnPeriodic();
}

void CCustomWorkSocket::SendQueued() {
    if (IsConnected() && SendPending() > 0) {
        // Only bytes actually sent count as activity.
        m_lastActivityTick = Now();
    }
}

void CCustomWorkSocket::ReceiveAvailable() {
    if (!m_mayBeReadable) {
        return;
    }
    // One tick is read for the whole loop, not one per chunk.
    uint64_t now = Now();
    for (;;) {
        // At least 8192 bytes stay free, twice a 4096-byte chunk, so Recv never writes past the
        // capacity and the zero byte after the data has room. Example: with 5000 free bytes, the
        // buffer grows by 8192.
        if (m_landingBuffer->FreeBytes() < RecvGrowBytes) {
            m_landingBuffer->Grow(RecvGrowBytes);
        }
        CRecvBuffer& landing = *m_landingBuffer;
        int received = Recv(landing.Memory() + landing.DataLength(), RecvChunkBytes, 0);
        if (received <= 0) {
            // -2 waits for the next readable report; 0 or -1 means Recv has already closed the
            // socket.
            if (received == -2) {
                m_mayBeReadable = false;
            }
            return;
        }
        landing.Commit(static_cast<size_t>(received));
        m_lastActivityTick = now;
        // A short read emptied the socket: asking again would only hear "nothing there". The
        // next wait reports anything that arrives later.
        if (received < RecvChunkBytes) {
            m_mayBeReadable = false;
            return;
        }
    }
}

void CCustomWorkSocket::HandOverBuffers() {
    if (m_processBuffer->FullyConsumed()) {
        // The landing data becomes the process data without a copy; the old process buffer is
        // cleared for reuse.
        std::swap(m_processBuffer, m_landingBuffer);
        m_landingBuffer->Clear();
        m_inputWaiting = m_processBuffer->DataLength() > 0;
        return;
    }
    CRecvBuffer& landing = *m_landingBuffer;
    if (landing.DataLength() == 0) {
        return;
    }
    CRecvBuffer& process = *m_processBuffer;
    // Compacting first moves the leftover bytes to offset 0, so the capacity check below counts
    // only live bytes.
    process.Compact();
    // <= keeps a byte for the zero that ends the data. Example: capacity 8192, 100 bytes left and
    // 8092 landing gives 8192 <= 8192, so the buffer grows by max(8093, 8192) = 8192.
    if (process.Capacity() <= process.DataLength() + landing.DataLength()) {
        process.Grow(std::max(landing.DataLength() + 1, RecvGrowBytes));
    }
    process.Append(landing.Memory(), landing.DataLength());
    landing.Clear();
    m_inputWaiting = true;
}

int64_t CCustomWorkSocket::SendPending() {
    m_sendQueue.Merge();
    int64_t total = 0;
    // m_nextToSend survives between calls, so a queue that was sent only in part resumes at the
    // packet where it stopped.
    while (m_nextToSend < m_sendQueue.Count()) {
        CDataPacket* packet = m_sendQueue[m_nextToSend];
        size_t pending = packet->PendingBytes();
        if (pending > 0) {
            // Capped at INT_MAX because Send takes an int.
            int chunk = static_cast<int>(std::min<size_t>(pending, INT_MAX));
            // The file tail follows at once: the kernel may fill its segments with both.
            int flags = packet->FileTailPending() > 0 ? MSG_MORE : 0;
            int sent = Send(packet->Position(), chunk, flags);
            // 0, -1 or -2 stop the loop; the packet's position already records what went out.
            if (sent < 1) {
                return total;
            }
            total += sent;
            packet->AdvanceSent(static_cast<size_t>(sent));
            // A short send means the socket's buffer is full; the rest waits for a later cycle.
            if (sent < chunk) {
                return total;
            }
            continue;
        }
        if (packet->FileTailPending() > 0) {
            total += SendFileTail(*packet);
            if (!IsConnected() || packet->FileTailPending() > 0) {
                return total;
            }
        }
        // Reset drops the bytes and the file; the packet stays in the queue until
        // RecycleSentPackets.
        packet->Reset();
        ++m_nextToSend;
    }
    // The whole queue went out, so the index starts over and all packets go back to the free list.
    m_nextToSend = 0;
    RecycleSentPackets();
    return total;
}

int64_t CCustomWorkSocket::SendFileTail(CDataPacket& packet) {
    // sendfile has no MSG_NOSIGNAL: a peer that has gone must not kill the process.
    HoldBackSigpipeInThisThread();
    int64_t total = 0;
    while (packet.FileTailPending() > 0) {
        // sendfile gets a local offset to move, so the file's own offset stays put;
        // AdvanceFileTail then records the progress.
        off_t offset = static_cast<off_t>(packet.FileTailOffset());
        size_t chunk = static_cast<size_t>(std::min<int64_t>(packet.FileTailPending(), INT_MAX));
        ssize_t sent = ::sendfile(Handle(), packet.FileTailHandle(), &offset, chunk);
        if (sent > 0) {
            packet.AdvanceFileTail(sent);
            total += sent;
            continue;
        }
        if (sent == 0) {
            // The file is shorter than the size the packet announced: the framing cannot be
            // mended, so the connection ends.
            Close();
            return total;
        }
        int error = errno;
        if (error == EINTR) {
            continue;
        }
        // The socket is full; the rest of the tail goes in a later cycle.
        if (error == EAGAIN || error == EWOULDBLOCK) {
            return total;
        }
        if (error == EPIPE) {
            // The SIGPIPE that came with EPIPE was held back above and is dropped here.
            DiscardPendingSigpipe();
        }
        HandleError(error);
        return total;
    }
    return total;
}

bool CCustomWorkSocket::HasPendingSend() {
    return m_sendQueue.Count() > 0;
}

}  // namespace hoplib::inet::socket

#pragma once

#include <cstddef>
#include <cstdint>

#include "support/UniqueFd.h"

namespace hoplib::inet::socket {

class CSendPacketPool;

// One outgoing buffer of a pool. Its bytes run from MemoryBegin to DataEnd; Position is the write
// cursor while it is filled and the send cursor once queued. A packet may end in a file tail: a
// range of an open file sent after its bytes, straight from the file.
class CDataPacket {
public:
    explicit CDataPacket(CSendPacketPool* owner) : m_owner(owner) {}
    ~CDataPacket();
    CDataPacket(const CDataPacket&) = delete;
    CDataPacket& operator=(const CDataPacket&) = delete;

    uint8_t* MemoryBegin() const { return m_memoryBegin; }
    uint8_t* DataEnd() const { return m_dataEnd; }
    uint8_t* Position() const { return m_position; }
    size_t Size() const { return static_cast<size_t>(m_dataEnd - m_memoryBegin); }
    size_t Capacity() const { return static_cast<size_t>(m_memoryEnd - m_memoryBegin); }
    size_t PendingBytes() const { return static_cast<size_t>(m_dataEnd - m_position); }
    CSendPacketPool* Owner() const { return m_owner; }

    // Grows to the smallest multiple of 256 above bytes when it holds fewer; data is kept.
    void Reserve(size_t bytes);
    // Appends at the data end and moves the write cursor behind the new bytes.
    void Append(const void* data, size_t count);
    // Room for count more bytes behind the data end, to be filled in place and then committed;
    // grows like Reserve. Nothing counts as written until CommitTail.
    uint8_t* ReserveTail(size_t count);
    // Takes count bytes filled behind the data end into the data, moving the write cursor too.
    void CommitTail(size_t count);
    // Overwrites bytes already written, at offset from the start.
    void Overwrite(size_t offset, const void* data, size_t count);
    // Empty again: cursor and data end back at the start; the memory stays.
    void Reset();
    void RewindToSend() { m_position = m_memoryBegin; }
    void AdvanceSent(size_t count) { m_position += count; }
    void ReleaseMemory();

    // Sends length bytes of file from offset on after the packet's bytes; the packet holds the
    // descriptor until it is reset. Sending never moves the file's offset, so others may share it.
    void AttachFileTail(hoplib::SharedFd file, int64_t offset, int64_t length);
    // Bytes of the file tail not sent yet; 0 without one.
    int64_t FileTailPending() const { return m_tailLength; }
    int FileTailHandle() const { return m_tailFile ? m_tailFile->Get() : -1; }
    int64_t FileTailOffset() const { return m_tailOffset; }
    void AdvanceFileTail(int64_t count) {
        m_tailOffset += count;
        m_tailLength -= count;
    }
    // Lets go of the file of the tail; nothing of it is sent any more.
    void ReleaseFileTail();

private:
    uint8_t* m_memoryBegin = nullptr;
    uint8_t* m_memoryEnd = nullptr;
    uint8_t* m_position = nullptr;
    uint8_t* m_dataEnd = nullptr;
    CSendPacketPool* m_owner;
    hoplib::SharedFd m_tailFile;
    int64_t m_tailOffset = 0;
    int64_t m_tailLength = 0;
};

}  // namespace hoplib::inet::socket

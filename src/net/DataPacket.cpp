/*
 * Keeps a packet's bytes in one malloc'd block described by four pointers, together with an
 * optional file tail. Reserve grows the block in 256-byte steps and keeps the data and the
 * cursor's offset. Append and the ReserveTail/CommitTail pair write at the data end. Reset empties
 * the packet but keeps its memory; ReleaseMemory frees the block.
 */
#include "net/DataPacket.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace hoplib::inet::socket {

namespace {
constexpr size_t GrowthStepBytes = 256;
}

CDataPacket::~CDataPacket() {
    ReleaseMemory();
}

void CDataPacket::Reserve(size_t bytes) {
    if (bytes <= Capacity()) {
        return;
    }
    // Always strictly above bytes: 300 gives (1 + 1) * 256 = 512, and 512 gives 768.
    size_t capacity = (bytes / GrowthStepBytes + 1) * GrowthStepBytes;
    size_t size = Size();
    // Kept as an offset because pointers into the old block are invalid once it is freed.
    size_t position = static_cast<size_t>(m_position - m_memoryBegin);
    auto* memory = static_cast<uint8_t*>(std::malloc(capacity));
    if (memory == nullptr) {
        // A failed malloc throws, as new would.
        throw std::bad_alloc();
    }
    if (size > 0) {
        std::memcpy(memory, m_memoryBegin, size);
    }
    std::free(m_memoryBegin);
    m_memoryBegin = memory;
    m_memoryEnd = memory + capacity;
    m_position = memory + position;
    m_dataEnd = memory + size;
}

void CDataPacket::Append(const void* data, size_t count) {
    if (count == 0) {
        return;
    }
    Reserve(Size() + count);
    std::memcpy(m_dataEnd, data, count);
    m_dataEnd += count;
    // While the packet is filled, the cursor follows the data end.
    m_position = m_dataEnd;
}

uint8_t* CDataPacket::ReserveTail(size_t count) {
    Reserve(Size() + count);
    return m_dataEnd;
}

void CDataPacket::CommitTail(size_t count) {
    m_dataEnd += count;
    m_position = m_dataEnd;
}

void CDataPacket::Overwrite(size_t offset, const void* data, size_t count) {
    // No bounds check: offset + count must lie within Size().
    std::memcpy(m_memoryBegin + offset, data, count);
}

void CDataPacket::Reset() {
    m_position = m_memoryBegin;
    m_dataEnd = m_memoryBegin;
    // The file goes too, so a reused packet never sends an earlier tail.
    ReleaseFileTail();
}

void CDataPacket::AttachFileTail(hoplib::SharedFd file, int64_t offset, int64_t length) {
    m_tailFile = std::move(file);
    m_tailOffset = offset;
    m_tailLength = length;
}

void CDataPacket::ReleaseFileTail() {
    m_tailFile.reset();
    m_tailOffset = 0;
    m_tailLength = 0;
}

void CDataPacket::ReleaseMemory() {
    std::free(m_memoryBegin);
    m_memoryBegin = nullptr;
    m_memoryEnd = nullptr;
    m_position = nullptr;
    m_dataEnd = nullptr;
}

}  // namespace hoplib::inet::socket

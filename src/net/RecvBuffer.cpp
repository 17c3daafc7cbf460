/*
 * Keeps received bytes in one heap array. Every method that writes data or resets the length also
 * writes a zero byte right after the data.
 */
#include "net/RecvBuffer.h"

#include <cstring>

namespace hoplib::inet::socket {

void CRecvBuffer::Grow(size_t bytes) {
    // The new memory is left uninitialised; only the copied part and the terminator are written.
    auto memory = std::make_unique_for_overwrite<uint8_t[]>(m_capacity + bytes);
    if (m_dataLength > 0) {
        // The +1 copies the zero byte that ends the data.
        std::memcpy(memory.get(), m_memory.get(), m_dataLength + 1);
    } else {
        memory[0] = 0;
    }
    m_memory = std::move(memory);
    m_capacity += bytes;
}

void CRecvBuffer::Commit(size_t count) {
    m_dataLength += count;
    m_memory[m_dataLength] = 0;
}

void CRecvBuffer::Append(const uint8_t* data, size_t count) {
    std::memcpy(m_memory.get() + m_dataLength, data, count);
    Commit(count);
}

void CRecvBuffer::Compact() {
    size_t left = UnconsumedLength();
    if (m_readPosition > 0 && left > 0) {
        // memmove because source and target may overlap.
        std::memmove(m_memory.get(), m_memory.get() + m_readPosition, left);
    }
    m_dataLength = left;
    m_readPosition = 0;
    // A buffer that never grew has no memory to write into.
    if (m_memory) {
        m_memory[m_dataLength] = 0;
    }
}

void CRecvBuffer::Clear() {
    m_readPosition = 0;
    m_dataLength = 0;
    if (m_memory) {
        m_memory[0] = 0;
    }
}

}  // namespace hoplib::inet::socket

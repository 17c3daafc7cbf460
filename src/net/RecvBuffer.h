#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace hoplib::inet::socket {

// Receive buffer: data from ReadPosition to DataLength is unconsumed; a zero byte always follows
// the data. It grows but never shrinks.
class CRecvBuffer {
public:
    uint8_t* Memory() const { return m_memory.get(); }
    size_t ReadPosition() const { return m_readPosition; }
    size_t DataLength() const { return m_dataLength; }
    size_t Capacity() const { return m_capacity; }
    size_t FreeBytes() const { return m_capacity - m_dataLength; }
    size_t UnconsumedLength() const {
        return m_readPosition < m_dataLength ? m_dataLength - m_readPosition : 0;
    }
    const uint8_t* Unconsumed() const { return m_memory.get() + m_readPosition; }
    bool FullyConsumed() const { return m_readPosition >= m_dataLength; }

    void Consume(size_t count) { m_readPosition += count; }
    void ConsumeAll() { m_readPosition = m_dataLength; }
    // Grows the capacity by the given bytes, keeping data and read position.
    void Grow(size_t bytes);
    // Records count bytes written at Memory() + DataLength() and terminates the data.
    void Commit(size_t count);
    void Append(const uint8_t* data, size_t count);
    // Moves the unconsumed bytes to the start; the read position becomes 0.
    void Compact();
    void Clear();

private:
    std::unique_ptr<uint8_t[]> m_memory;
    size_t m_readPosition = 0;
    size_t m_dataLength = 0;
    size_t m_capacity = 0;
};

}  // namespace hoplib::inet::socket

#pragma once

#include <cstddef>
#include <cstdint>

namespace service {

// Cursor over one packet body after its command byte. Reads past the end give 0 or empty text.
class CPacketReader {
public:
    CPacketReader(const uint8_t* begin, const uint8_t* end)
        : m_begin(begin), m_end(end), m_position(begin) {}

    // 1 to 3 remaining bytes form the low-order bytes and end the body; none gives 0.
    int32_t ReadInt32();
    // Copies at most capacity - 1 bytes of the string, always terminated, and moves past the
    // string and its terminator. Returns the byte count on the wire (0 when fewer than 2 bytes
    // are left).
    int ReadString(char* buffer, int capacity);

    size_t Remaining() const { return static_cast<size_t>(m_end - m_position); }
    const uint8_t* Position() const { return m_position; }
    const uint8_t* Begin() const { return m_begin; }

private:
    const uint8_t* m_begin;
    const uint8_t* m_end;
    const uint8_t* m_position;
};

}  // namespace service

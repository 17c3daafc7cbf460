/*
 * Decodes little-endian integers and length-prefixed strings from a packet body. Every read moves
 * m_position and clamps to m_end, so a short body yields truncated values instead of reads past
 * its end.
 */
#include "protocol/PacketReader.h"

#include <algorithm>
#include <cstring>

namespace service {

int32_t CPacketReader::ReadInt32() {
    // With two bytes 0x34 0x12 left, this returns 0x1234 and leaves nothing remaining.
    size_t count = std::min<size_t>(Remaining(), 4);
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        value |= static_cast<uint32_t>(m_position[i]) << (8 * i);
    }
    m_position += count;
    return static_cast<int32_t>(value);
}

int CPacketReader::ReadString(char* buffer, int capacity) {
    if (capacity > 0) {
        buffer[0] = '\0';
    }
    if (Remaining() < 2) {
        return 0;
    }
    // The length is a little-endian u16, so it is at most 65535.
    size_t count = static_cast<size_t>(m_position[0]) | static_cast<size_t>(m_position[1]) << 8;
    m_position += 2;
    if (capacity > 0) {
        size_t copied = std::min({count, static_cast<size_t>(capacity), Remaining()});
        // Keeps room for the terminator: capacity 4 with count 10 copies 3 bytes.
        if (copied == static_cast<size_t>(capacity)) {
            --copied;
        }
        std::memcpy(buffer, m_position, copied);
        buffer[copied] = '\0';
    }
    // Skips the announced bytes, clamped to what is left, and then the zero terminator if one
    // remains.
    m_position += std::min(count, Remaining());
    if (Remaining() > 0) {
        ++m_position;
    }
    return static_cast<int>(count);
}

}  // namespace service

/*
 * Serves an in-memory movie to a stream loader. Reads of exactly 4 bytes at positions 0 and 4
 * yield the magic and then the length, both little-endian. Later reads copy movie bytes. Once the
 * length read is done, m_length is grown by the header size, so position and length are counted on
 * the same scale.
 */
#include "player/FlashMemoryStream.h"

#include <cstring>

namespace game {

namespace {

// Writes the low byte first on any host, and memcpy allows an unaligned buffer.
void WriteLittleEndian32(void* buffer, uint32_t value) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    std::memcpy(buffer, bytes, sizeof bytes);
}

}  // namespace

StreamResult FlashMemoryStream::Read(void* buffer, uint32_t count, uint32_t* countRead) {
    // Header reads match only when count is exactly 4, and they leave countRead unset.
    if (m_position == 0 && count == 4) {
        WriteLittleEndian32(buffer, HeaderMagic);
        m_position += 4;
        return StreamOk;
    }
    if (m_position == 4 && count == 4) {
        WriteLittleEndian32(buffer, m_length);
        // From here on length and position both count the header.
        m_length += HeaderBytes;
        m_position += 4;
        return StreamOk;
    }
    if (m_position < HeaderBytes) {
        // A loader that skips the header reads nothing.
        return StreamFalse;
    }
    // Example: a 10-byte movie has length 18 after the header; at position 16, a read of 64 is
    // clamped to 2 bytes taken from data offset 8.
    if (count > m_length - m_position) {
        count = m_length - m_position;
    }
    if (count == 0) {
        return StreamFalse;
    }
    std::memcpy(buffer, m_data + (m_position - HeaderBytes), count);
    if (countRead != nullptr) {
        *countRead = count;
    }
    m_position += count;
    return StreamOk;
}

}  // namespace game

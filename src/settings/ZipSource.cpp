/*
 * Copies bytes out of an in-memory buffer by position, and builds little-endian 16- and 32-bit
 * values from a cursor's bytes, each wider read made of two narrower ones with the low half first.
 */
#include "settings/ZipSource.h"

#include <algorithm>
#include <cstring>

namespace settings {

size_t ZipSource::Read(uint64_t position, void* out, size_t count) const {
    if (position >= m_length) {
        return 0;
    }
    // The copy stops at the end of the buffer: with length 10, position 8 and count 5, only 2
    // bytes are copied.
    const size_t available = static_cast<size_t>(std::min<uint64_t>(count, m_length - position));
    if (available > 0) {
        std::memcpy(out, m_data + position, available);
    }
    return available;
}

uint16_t ZipFieldCursor::Next16() {
    const uint16_t low = Next8();
    const uint16_t high = Next8();
    return static_cast<uint16_t>(low | (high << 8));
}

uint32_t ZipFieldCursor::Next32() {
    const uint32_t low = Next16();
    const uint32_t high = Next16();
    return low | (high << 16);
}

}  // namespace settings

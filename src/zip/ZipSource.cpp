/*
 * Gives bounded views and copies of the archive bytes held in memory, plus a cursor that decodes
 * little-endian fields. Read is built on View, so both clip every request at the end of the
 * source.
 */
#include "zip/ZipSource.h"

#include <algorithm>
#include <cstring>

namespace settings {

// A start at or past the end gives an empty span. Otherwise count is cut to what remains: with a
// length of 10, View(8, 5) gives 2 bytes.
std::span<const unsigned char> ZipSource::View(uint64_t position, size_t count) const {
    if (position >= m_length) {
        return {};
    }
    const auto available = static_cast<size_t>(std::min<uint64_t>(count, m_length - position));
    return {m_data + position, available};
}

size_t ZipSource::Read(uint64_t position, void* out, size_t count) const {
    const std::span<const unsigned char> bytes = View(position, count);
    if (!bytes.empty()) {
        std::memcpy(out, bytes.data(), bytes.size());
    }
    return bytes.size();
}

// The low byte comes first, so the bytes 0x34 0x12 decode as 0x1234. Next32 joins two such halves
// in the same way.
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

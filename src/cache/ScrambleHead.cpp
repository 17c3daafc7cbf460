/*
 * XORs the head in whole 4-byte words, cycling through the four mask words.
 */
#include "cache/ScrambleHead.h"

#include <algorithm>
#include <cstdint>

namespace cache {

namespace {
constexpr uint32_t CacheMask[4] = {0x5A17C3E9u, 0x3C96F0A5u, 0xE1248B7Du, 0x9F0D62B4u};
}

void ScrambleHead(void* buffer, size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t limit = std::min(size, ScrambledHeadBytes);
    // Only whole words count: with size 6 only bytes 0 to 3 change, and bytes 4 and 5 stay as they
    // are.
    for (size_t i = 0; 4 * (i + 1) <= limit; ++i) {
        uint32_t mask = CacheMask[i % 4];
        for (size_t b = 0; b < 4; ++b) {
            bytes[4 * i + b] ^= static_cast<unsigned char>(mask >> (8 * b));
        }
    }
}

}  // namespace cache

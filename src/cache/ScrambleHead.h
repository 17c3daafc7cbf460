#pragma once

#include <cstddef>

namespace cache {

// XORs the whole little-endian 32-bit words within the first 256 bytes of buffer with the cache
// mask. Its own inverse: cache files carry their head scrambled this way.
void ScrambleHead(void* buffer, size_t size);

constexpr size_t ScrambledHeadBytes = 256;

}  // namespace cache

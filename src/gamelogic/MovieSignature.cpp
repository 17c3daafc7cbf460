/*
 * Checks the eight-byte header of decrypted bytes. The length field is read little-endian from
 * bytes 4 to 7.
 */
#include "gamelogic/MovieSignature.h"

namespace game {

namespace {

constexpr size_t HeaderBytes = 8;

uint32_t LittleEndian32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

bool LooksLikeFlashMovie(const unsigned char* bytes, size_t size) {
    if (bytes == nullptr || size < HeaderBytes || bytes[1] != 'W' || bytes[2] != 'S') {
        return false;
    }
    const uint32_t length = LittleEndian32(bytes + 4);
    if (length < HeaderBytes || length > MaxMovieBytes) {
        return false;
    }
    switch (bytes[0]) {
        case 'F':
            // Example: bytes 4 to 7 of 10 27 00 00 give 10000, so an FWS header needs at least
            // 10000 bytes at hand.
            return length <= size;
        case 'C':
        case 'Z':
            return true;
        default:
            return false;
    }
}

}  // namespace game

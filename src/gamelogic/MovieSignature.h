#pragma once

#include <cstddef>
#include <cstdint>

namespace game {

// Larger than any movie a player would hold; a decryption with the wrong key announces a random
// length, mostly far beyond it.
constexpr uint32_t MaxMovieBytes = 1u << 30;

// Whether the bytes open like a Flash movie: "FWS" (plain), "CWS" (zlib) or "ZWS" (LZMA), then the
// version byte and the movie's length. A plain movie's length cannot exceed the bytes at hand; a
// compressed one announces its unpacked length, which needs only to be plausible.
bool LooksLikeFlashMovie(const unsigned char* bytes, size_t size);

}  // namespace game

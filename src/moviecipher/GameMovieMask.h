#pragma once

#include <cstdint>

namespace service {

// The fixed word mask applied to the game movie before its encryption; publisher and client share
// it.
constexpr uint32_t GameMovieMask[4] = {0x6D3A91C5u, 0x1FB4E872u, 0xC05D2A9Bu, 0x84E7136Fu};

// XORs the game movie's word mask onto the whole words of count bytes, from in into out; a
// trailing part word is copied unchanged. in starts at a multiple of 16 bytes from the start of
// the movie; out is in itself or does not overlap it at all.
void MaskMovieWords(const unsigned char* in, int count, unsigned char* out);

// The 16 bytes the mask XORs onto any one 16-byte block of the movie.
const unsigned char* GameMovieMaskBlock();

}  // namespace service

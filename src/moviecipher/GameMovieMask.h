#pragma once

namespace service {

// XORs the game movie's word mask onto the whole words of count bytes, from in into out; a
// trailing part word is copied unchanged. in starts at a multiple of 16 bytes from the start of
// the movie; out is in itself or does not overlap it at all.
void MaskMovieWords(const unsigned char* in, int count, unsigned char* out);

// The 16 bytes the mask XORs onto any one 16-byte block of the movie.
const unsigned char* GameMovieMaskBlock();

}  // namespace service

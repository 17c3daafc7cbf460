#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace service {

// The game movie file is AES (ECB, no padding) over the movie with a fixed word mask applied
// first (GameMovieMask.h); a tail shorter than one block stays unencrypted.

// Decrypts size bytes of source into destination (at least size bytes): AES decryption of every
// whole 16-byte block, the tail copied, then every whole little-endian word XOR-ed with the mask.
// The key text's bytes are the AES key and must number 16, 24 or 32. Returns size, or -1 on a
// missing argument, a wrong key length or a cipher failure.
int DecryptGameMovie(const unsigned char* source, int size, const char* key,
                     unsigned char* destination);
int DecryptGameMovie(const unsigned char* source, int size, std::span<const unsigned char> key,
                     unsigned char* destination);

// The inverse, for publishing: mask, then AES encryption of every whole block.
int EncryptGameMovie(const unsigned char* source, int size, const char* key,
                     unsigned char* destination);
int EncryptGameMovie(const unsigned char* source, int size, std::span<const unsigned char> key,
                     unsigned char* destination);

}  // namespace service

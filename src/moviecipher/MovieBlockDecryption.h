#pragma once

#include <span>

namespace service {

// Two ways to the same result: count bytes (whole 16-byte blocks) of in are AES-decrypted with
// key (16, 24 or 32 bytes) into out, which is in itself or does not overlap it, and the movie
// mask is XOR-ed onto every block.

// One pass with the processor's AES instructions, the mask folded into the last round key.
// False, and nothing written, when the processor has no AES instructions or the key another
// length.
bool DecryptMovieBlocksWithAesInstructions(std::span<const unsigned char> key,
                                           const unsigned char* in, int count, unsigned char* out);

// OpenSSL's AES, then the mask pass, over pieces small enough that the mask finds them still in
// the cache. False when OpenSSL fails.
bool DecryptMovieBlocksWithOpenSsl(std::span<const unsigned char> key, const unsigned char* in,
                                   int count, unsigned char* out);

}  // namespace service

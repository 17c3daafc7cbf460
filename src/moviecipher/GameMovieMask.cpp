#include "moviecipher/GameMovieMask.h"

namespace service {
namespace {

// The mask as the bytes it XORs onto each 64-byte run (word i mod 4, little-endian).
constexpr int MaskRunBytes = 64;
struct MaskPattern {
    unsigned char bytes[MaskRunBytes];
    constexpr MaskPattern() : bytes{} {
        for (int i = 0; i < MaskRunBytes; ++i) {
            bytes[i] = static_cast<unsigned char>(GameMovieMask[(i / 4) % 4] >> (8 * (i % 4)));
        }
    }
};
constexpr MaskPattern Mask;

// The loader picks a clone before ThreadSanitizer has started, and the instrumented chooser then
// crashes; that build takes the plain loop.
#if defined(__SANITIZE_THREAD__)
#define WIDEST_VECTOR_CLONES
#else
#define WIDEST_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// The fixed-width inner loops let the compiler use vector registers, the widest the processor
// has.
WIDEST_VECTOR_CLONES void MaskApart(const unsigned char* __restrict in, int count,
                                    unsigned char* __restrict out) {
    int runs = count / MaskRunBytes;
    for (int r = 0; r < runs; ++r) {
        const unsigned char* from = in + r * MaskRunBytes;
        unsigned char* to = out + r * MaskRunBytes;
        for (int b = 0; b < MaskRunBytes; ++b) {
            to[b] = from[b] ^ Mask.bytes[b];
        }
    }
}

WIDEST_VECTOR_CLONES void MaskInPlace(unsigned char* bytes, int count) {
    int runs = count / MaskRunBytes;
    for (int r = 0; r < runs; ++r) {
        unsigned char* run = bytes + r * MaskRunBytes;
        for (int b = 0; b < MaskRunBytes; ++b) {
            run[b] ^= Mask.bytes[b];
        }
    }
}

}  // namespace

const unsigned char* GameMovieMaskBlock() {
    return Mask.bytes;
}

void MaskMovieWords(const unsigned char* in, int count, unsigned char* out) {
    if (in == out) {
        MaskInPlace(out, count);
    } else {
        MaskApart(in, count, out);
    }
    int done = count / MaskRunBytes * MaskRunBytes;
    int wordEnd = count / 4 * 4;
    for (int b = done; b < count; ++b) {
        out[b] = b < wordEnd ? in[b] ^ Mask.bytes[b % MaskRunBytes] : in[b];
    }
}

}  // namespace service

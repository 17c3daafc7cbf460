#include "service/GameMovieCipher.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace service {
namespace {

constexpr int AesBlockBytes = 16;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

const EVP_CIPHER* AesEcbForKey(size_t keyBytes) {
    switch (keyBytes) {
        case 16:
            return EVP_aes_128_ecb();
        case 24:
            return EVP_aes_192_ecb();
        case 32:
            return EVP_aes_256_ecb();
        default:
            return nullptr;
    }
}

std::span<const unsigned char> KeyTextBytes(const char* key) {
    if (key == nullptr) {
        return {};
    }
    return {reinterpret_cast<const unsigned char*>(key), std::strlen(key)};
}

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

// Cipher and mask run over pieces this large, so the mask finds the bytes still in the cache.
constexpr int ChunkBytes = 8192;

// The loader picks a clone before ThreadSanitizer has started, and the instrumented chooser then
// crashes; that build takes the plain loop.
#if defined(__SANITIZE_THREAD__)
#define WIDEST_VECTOR_CLONES
#else
#define WIDEST_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// XORs the mask onto the whole words of count bytes, from in into out; a trailing part word is
// copied unchanged. Both start at a multiple of 16 from the start of the movie; out is in itself
// or does not overlap it at all. The fixed-width inner loops let the compiler use vector
// registers, the widest the processor has.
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

void MaskInto(const unsigned char* in, int count, unsigned char* out) {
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

void ApplyMask(unsigned char* bytes, int size) {
    MaskInto(bytes, size, bytes);
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

CipherContext NewCipher(std::span<const unsigned char> key, bool encrypt) {
    const EVP_CIPHER* cipher = AesEcbForKey(key.size());
    CipherContext context(EVP_CIPHER_CTX_new());
    if (cipher == nullptr || !context ||
        EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0) !=
            1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        return nullptr;
    }
    return context;
}

// Runs the block cipher over count bytes (whole blocks) of input into output, which may be input.
bool CipherBlocks(EVP_CIPHER_CTX* context, const unsigned char* input, int count,
                  unsigned char* output) {
    int written = 0;
    return count == 0 ||
           (EVP_CipherUpdate(context, output, &written, input, count) == 1 && written == count);
}

bool ArgumentsUsable(const unsigned char* source, int size, std::span<const unsigned char> key,
                     const unsigned char* destination) {
    return source != nullptr && destination != nullptr && size >= 0 &&
           AesEcbForKey(key.size()) != nullptr;
}

}  // namespace

int DecryptGameMovie(const unsigned char* source, int size, std::span<const unsigned char> key,
                     unsigned char* destination) {
    if (!ArgumentsUsable(source, size, key, destination)) {
        return -1;
    }
    CipherContext context = NewCipher(key, false);
    if (!context) {
        return -1;
    }
    // Each piece is deciphered into a scratch buffer that stays in the processor's cache and
    // written to the destination only by the mask pass, so the destination is written once.
    alignas(64) unsigned char scratch[ChunkBytes];
    int wholeBytes = size - size % AesBlockBytes;
    for (int done = 0; done < wholeBytes; done += ChunkBytes) {
        int count = std::min(ChunkBytes, wholeBytes - done);
        if (!CipherBlocks(context.get(), source + done, count, scratch)) {
            return -1;
        }
        MaskInto(scratch, count, destination + done);
    }
    // The part block: the source and destination may be one buffer, so it is copied first.
    std::memmove(destination + wholeBytes, source + wholeBytes,
                 static_cast<size_t>(size - wholeBytes));
    ApplyMask(destination + wholeBytes, size - wholeBytes);
    return size;
}

int DecryptGameMovie(const unsigned char* source, int size, const char* key,
                     unsigned char* destination) {
    if (key == nullptr) {
        return -1;
    }
    return DecryptGameMovie(source, size, KeyTextBytes(key), destination);
}

int EncryptGameMovie(const unsigned char* source, int size, std::span<const unsigned char> key,
                     unsigned char* destination) {
    if (!ArgumentsUsable(source, size, key, destination)) {
        return -1;
    }
    CipherContext context = NewCipher(key, true);
    if (!context) {
        return -1;
    }
    std::memmove(destination, source, static_cast<size_t>(size));
    ApplyMask(destination, size);
    int wholeBytes = size - size % AesBlockBytes;
    if (!CipherBlocks(context.get(), destination, wholeBytes, destination)) {
        return -1;
    }
    return size;
}

int EncryptGameMovie(const unsigned char* source, int size, const char* key,
                     unsigned char* destination) {
    if (key == nullptr) {
        return -1;
    }
    return EncryptGameMovie(source, size, KeyTextBytes(key), destination);
}

}  // namespace service

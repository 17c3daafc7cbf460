#include "moviecipher/MovieBlockDecryption.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "moviecipher/AesEcbCipher.h"
#include "moviecipher/GameMovieMask.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HAVE_AES_INSTRUCTIONS 1
#endif

namespace service {
namespace {

#ifdef HAVE_AES_INSTRUCTIONS

constexpr int MaxRounds = 14;

// aeskeygenassist substitutes the bytes of its input's second word into its result's first.
__attribute__((target("aes"))) uint32_t SubWord(uint32_t word) {
    __m128i in = _mm_set_epi32(0, 0, static_cast<int>(word), 0);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_aeskeygenassist_si128(in, 0)));
}

// The key expansion of FIPS-197 on little-endian words, then the round keys of the equivalent
// inverse cipher (reversed, the inner ones through InvMixColumns) as aesdec takes them. Returns
// the number of rounds.
__attribute__((target("aes"))) int ExpandDecryptionKeys(std::span<const unsigned char> key,
                                                        __m128i (&roundKeys)[MaxRounds + 1]) {
    int keyWords = static_cast<int>(key.size() / 4);
    int rounds = keyWords + 6;
    uint32_t words[4 * (MaxRounds + 1)];
    std::memcpy(words, key.data(), key.size());
    uint32_t roundConstant = 1;
    for (int i = keyWords; i < 4 * (rounds + 1); ++i) {
        uint32_t word = words[i - 1];
        if (i % keyWords == 0) {
            word = SubWord(word);
            word = ((word >> 8) | (word << 24)) ^ roundConstant;
            roundConstant = (roundConstant << 1) ^ ((roundConstant >> 7) * 0x11b);
        } else if (keyWords > 6 && i % keyWords == 4) {
            word = SubWord(word);
        }
        words[i] = words[i - keyWords] ^ word;
    }
    auto encryptionKey = [&words](int round) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4 * round));
    };
    roundKeys[0] = encryptionKey(rounds);
    for (int r = 1; r < rounds; ++r) {
        roundKeys[r] = _mm_aesimc_si128(encryptionKey(rounds - r));
    }
    roundKeys[rounds] = encryptionKey(0);
    OPENSSL_cleanse(words, sizeof words);
    return rounds;
}

// Eight blocks in flight keep the AES unit busy while each round waits for the one before.
constexpr int BlocksInFlight = 8;

__attribute__((target("aes"))) void DecryptWithAesInstructions(std::span<const unsigned char> key,
                                                               const unsigned char* in, int count,
                                                               unsigned char* out) {
    __m128i roundKeys[MaxRounds + 1];
    int rounds = ExpandDecryptionKeys(key, roundKeys);
    // The last round ends with the first round key's XOR; the mask joins it there.
    roundKeys[rounds] = _mm_xor_si128(
        roundKeys[rounds], _mm_loadu_si128(reinterpret_cast<const __m128i*>(GameMovieMaskBlock())));
    const auto* from = reinterpret_cast<const __m128i*>(in);
    auto* to = reinterpret_cast<__m128i*>(out);
    int blocks = count / AesBlockBytes;
    int b = 0;
    for (; b + BlocksInFlight <= blocks; b += BlocksInFlight) {
        __m128i state[BlocksInFlight];
#pragma GCC unroll 8
        for (int l = 0; l < BlocksInFlight; ++l) {
            state[l] = _mm_xor_si128(_mm_loadu_si128(from + b + l), roundKeys[0]);
        }
        for (int r = 1; r < rounds; ++r) {
#pragma GCC unroll 8
            for (int l = 0; l < BlocksInFlight; ++l) {
                state[l] = _mm_aesdec_si128(state[l], roundKeys[r]);
            }
        }
#pragma GCC unroll 8
        for (int l = 0; l < BlocksInFlight; ++l) {
            _mm_storeu_si128(to + b + l, _mm_aesdeclast_si128(state[l], roundKeys[rounds]));
        }
    }
    for (; b < blocks; ++b) {
        __m128i state = _mm_xor_si128(_mm_loadu_si128(from + b), roundKeys[0]);
        for (int r = 1; r < rounds; ++r) {
            state = _mm_aesdec_si128(state, roundKeys[r]);
        }
        _mm_storeu_si128(to + b, _mm_aesdeclast_si128(state, roundKeys[rounds]));
    }
    OPENSSL_cleanse(roundKeys, sizeof roundKeys);
}

#endif

// Pieces of this size leave the mask pass its bytes in the first-level cache.
constexpr int PieceBytes = 8192;

}  // namespace

bool DecryptMovieBlocksWithAesInstructions(std::span<const unsigned char> key,
                                           const unsigned char* in, int count, unsigned char* out) {
#ifdef HAVE_AES_INSTRUCTIONS
    if (IsAesKeyLength(key.size()) && __builtin_cpu_supports("aes")) {
        DecryptWithAesInstructions(key, in, count, out);
        return true;
    }
#endif
    return false;
}

bool DecryptMovieBlocksWithOpenSsl(std::span<const unsigned char> key, const unsigned char* in,
                                   int count, unsigned char* out) {
    AesEcbCipher cipher = NewAesEcbCipher(key, false);
    if (!cipher) {
        return false;
    }
    // Each piece is deciphered into a scratch buffer that stays in the cache and written to out
    // only by the mask pass, so out is written once.
    alignas(64) unsigned char scratch[PieceBytes];
    for (int done = 0; done < count; done += PieceBytes) {
        int piece = std::min(PieceBytes, count - done);
        if (!CipherBlocks(cipher.get(), in + done, piece, scratch)) {
            return false;
        }
        MaskMovieWords(scratch, piece, out + done);
    }
    return true;
}

}  // namespace service

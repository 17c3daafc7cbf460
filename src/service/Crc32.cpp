#include "service/Crc32.h"

#include <immintrin.h>
#include <zlib.h>

#include <algorithm>

namespace service {
namespace {

// Folding constants for the reflected polynomial: each is (x^n mod P), bit-reflected and shifted
// left by one, for the distances the folds span (Gopal et al., "Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ Instruction", Intel, 2009).
constexpr uint64_t FoldBy4Low = 0x154442bd4;   // n = 4 * 128 + 32
constexpr uint64_t FoldBy4High = 0x1c6e41596;  // n = 4 * 128 - 32
constexpr uint64_t FoldBy1Low = 0x1751997d0;   // n = 128 + 32
constexpr uint64_t FoldBy1High = 0x0ccaa009e;  // n = 128 - 32
constexpr uint64_t Fold64 = 0x163cd6124;       // n = 64
constexpr uint64_t ReflectedPoly = 0x1db710641;
constexpr uint64_t BarrettMu = 0x1f7011641;  // floor(x^64 / P), reflected

constexpr size_t FoldBlockBytes = 16;
constexpr size_t MinFoldBytes = 64;

__attribute__((target("pclmul,sse4.1"))) __m128i FoldBlock(__m128i state, __m128i constants,
                                                           __m128i next) {
    __m128i low = _mm_clmulepi64_si128(state, constants, 0x00);
    __m128i high = _mm_clmulepi64_si128(state, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

inline __m128i Load(const uint8_t* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// The raw (not inverted) CRC register after bytes; size is a multiple of 16 and at least 64.
__attribute__((target("pclmul,sse4.1"))) uint32_t FoldRegister(uint32_t raw, const uint8_t* bytes,
                                                               size_t size) {
    // Four independent lanes keep the multipliers busy; named, so they stay in registers.
    __m128i lane0 = _mm_xor_si128(Load(bytes), _mm_cvtsi32_si128(static_cast<int>(raw)));
    __m128i lane1 = Load(bytes + 16);
    __m128i lane2 = Load(bytes + 32);
    __m128i lane3 = Load(bytes + 48);
    bytes += MinFoldBytes;
    size -= MinFoldBytes;

    const __m128i by4 =
        _mm_set_epi64x(static_cast<long long>(FoldBy4High), static_cast<long long>(FoldBy4Low));
    for (; size >= MinFoldBytes; size -= MinFoldBytes, bytes += MinFoldBytes) {
        lane0 = FoldBlock(lane0, by4, Load(bytes));
        lane1 = FoldBlock(lane1, by4, Load(bytes + 16));
        lane2 = FoldBlock(lane2, by4, Load(bytes + 32));
        lane3 = FoldBlock(lane3, by4, Load(bytes + 48));
    }

    const __m128i by1 =
        _mm_set_epi64x(static_cast<long long>(FoldBy1High), static_cast<long long>(FoldBy1Low));
    __m128i state = FoldBlock(lane0, by1, lane1);
    state = FoldBlock(state, by1, lane2);
    state = FoldBlock(state, by1, lane3);
    for (; size >= FoldBlockBytes; size -= FoldBlockBytes, bytes += FoldBlockBytes) {
        state = FoldBlock(state, by1, Load(bytes));
    }

    // 128 bits to 64, then to 32 with a Barrett reduction.
    const __m128i lowWords = _mm_setr_epi32(-1, 0, -1, 0);
    __m128i folded = _mm_clmulepi64_si128(state, by1, 0x10);
    state = _mm_xor_si128(_mm_srli_si128(state, 8), folded);
    __m128i upper = _mm_srli_si128(state, 4);
    state = _mm_and_si128(state, lowWords);
    state = _mm_clmulepi64_si128(state, _mm_set_epi64x(0, static_cast<long long>(Fold64)), 0x00);
    state = _mm_xor_si128(state, upper);

    const __m128i barrett =
        _mm_set_epi64x(static_cast<long long>(BarrettMu), static_cast<long long>(ReflectedPoly));
    __m128i quotient = _mm_and_si128(state, lowWords);
    quotient = _mm_clmulepi64_si128(quotient, barrett, 0x10);
    quotient = _mm_and_si128(quotient, lowWords);
    quotient = _mm_clmulepi64_si128(quotient, barrett, 0x00);
    state = _mm_xor_si128(state, quotient);
    return static_cast<uint32_t>(_mm_extract_epi32(state, 1));
}

bool CanFold() {
    static const bool supported =
        __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}

uint32_t ZlibCrc32(uint32_t crc, const uint8_t* bytes, size_t size) {
    // crc32 takes 32-bit lengths; larger buffers are folded in in pieces.
    while (size > 0) {
        auto piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        crc = static_cast<uint32_t>(crc32(crc, bytes, piece));
        bytes += piece;
        size -= piece;
    }
    return crc;
}

}  // namespace

uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size >= MinFoldBytes && CanFold()) {
        size_t folded = size - size % FoldBlockBytes;
        crc = ~FoldRegister(~crc, bytes, folded);
        bytes += folded;
        size -= folded;
    }
    return ZlibCrc32(crc, bytes, size);
}

}  // namespace service

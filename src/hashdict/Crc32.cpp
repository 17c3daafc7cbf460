#include "hashdict/Crc32.h"

#include <immintrin.h>
#include <zlib.h>

#include <algorithm>

namespace service {
namespace {

// Folding constants for the reflected polynomial: each is (x^n mod P), bit-reflected and shifted
// left by one, for the distance a fold spans (Gopal et al., "Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ Instruction", Intel, 2009).
constexpr uint64_t FoldBy16Low = 0x11542778a;   // n = 16 * 128 + 32
constexpr uint64_t FoldBy16High = 0x1322d1430;  // n = 16 * 128 - 32
constexpr uint64_t FoldBy4Low = 0x154442bd4;    // n = 4 * 128 + 32
constexpr uint64_t FoldBy4High = 0x1c6e41596;   // n = 4 * 128 - 32
constexpr uint64_t FoldBy1Low = 0x1751997d0;    // n = 128 + 32
constexpr uint64_t FoldBy1High = 0x0ccaa009e;   // n = 128 - 32
constexpr uint64_t Fold64 = 0x163cd6124;        // n = 64
constexpr uint64_t ReflectedPoly = 0x1db710641;
constexpr uint64_t BarrettMu = 0x1f7011641;  // floor(x^64 / P), reflected

constexpr size_t FoldBlockBytes = 16;
constexpr size_t MinFoldBytes = 64;
constexpr size_t WideFoldBytes = 256;

#define FOLD_TARGET "pclmul,sse4.1"
#define WIDE_FOLD_TARGET "avx512f,avx512vl,vpclmulqdq,pclmul,sse4.1"

inline __m128i Load(const uint8_t* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

__attribute__((target(FOLD_TARGET))) __m128i Constants(uint64_t high, uint64_t low) {
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

__attribute__((target(FOLD_TARGET))) __m128i FoldBlock(__m128i state, __m128i constants,
                                                       __m128i next) {
    __m128i low = _mm_clmulepi64_si128(state, constants, 0x00);
    __m128i high = _mm_clmulepi64_si128(state, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// Folds four lanes (64 consecutive bytes' worth) into one, then the 16-byte blocks that follow
// (size is a multiple of 16), and reduces the result to the 32-bit register.
__attribute__((target(FOLD_TARGET))) uint32_t FinishFold(__m128i lane0, __m128i lane1,
                                                         __m128i lane2, __m128i lane3,
                                                         const uint8_t* bytes, size_t size) {
    const __m128i by1 = Constants(FoldBy1High, FoldBy1Low);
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
    state = _mm_clmulepi64_si128(state, Constants(0, Fold64), 0x00);
    state = _mm_xor_si128(state, upper);

    const __m128i barrett = Constants(BarrettMu, ReflectedPoly);
    __m128i quotient = _mm_and_si128(state, lowWords);
    quotient = _mm_clmulepi64_si128(quotient, barrett, 0x10);
    quotient = _mm_and_si128(quotient, lowWords);
    quotient = _mm_clmulepi64_si128(quotient, barrett, 0x00);
    state = _mm_xor_si128(state, quotient);
    return static_cast<uint32_t>(_mm_extract_epi32(state, 1));
}

// The raw (not inverted) CRC register after bytes; size is a multiple of 16 and at least 64.
// Four independent lanes keep the multiplier busy; named, so they stay in registers.
__attribute__((target(FOLD_TARGET))) uint32_t FoldRegister(uint32_t raw, const uint8_t* bytes,
                                                           size_t size) {
    __m128i lane0 = _mm_xor_si128(Load(bytes), _mm_cvtsi32_si128(static_cast<int>(raw)));
    __m128i lane1 = Load(bytes + 16);
    __m128i lane2 = Load(bytes + 32);
    __m128i lane3 = Load(bytes + 48);
    bytes += MinFoldBytes;
    size -= MinFoldBytes;
    const __m128i by4 = Constants(FoldBy4High, FoldBy4Low);
    for (; size >= MinFoldBytes; size -= MinFoldBytes, bytes += MinFoldBytes) {
        lane0 = FoldBlock(lane0, by4, Load(bytes));
        lane1 = FoldBlock(lane1, by4, Load(bytes + 16));
        lane2 = FoldBlock(lane2, by4, Load(bytes + 32));
        lane3 = FoldBlock(lane3, by4, Load(bytes + 48));
    }
    return FinishFold(lane0, lane1, lane2, lane3, bytes, size);
}

__attribute__((target(WIDE_FOLD_TARGET))) __m512i WideConstants(uint64_t high, uint64_t low) {
    auto h = static_cast<long long>(high);
    auto l = static_cast<long long>(low);
    return _mm512_set_epi64(h, l, h, l, h, l, h, l);
}

__attribute__((target(WIDE_FOLD_TARGET))) __m512i FoldWide(__m512i state, __m512i constants,
                                                           __m512i next) {
    __m512i low = _mm512_clmulepi64_epi128(state, constants, 0x00);
    __m512i high = _mm512_clmulepi64_epi128(state, constants, 0x11);
    return _mm512_ternarylogic_epi64(low, high, next, 0x96);
}

// FoldRegister with four 128-bit lanes per register: 256 bytes per step, then 64, then on to the
// same finish. size is a multiple of 16 and at least 256.
__attribute__((target(WIDE_FOLD_TARGET))) uint32_t FoldRegisterWide(uint32_t raw,
                                                                    const uint8_t* bytes,
                                                                    size_t size) {
    __m512i first = _mm512_castsi128_si512(_mm_cvtsi32_si128(static_cast<int>(raw)));
    __m512i lane0 = _mm512_xor_si512(_mm512_loadu_si512(bytes), first);
    __m512i lane1 = _mm512_loadu_si512(bytes + 64);
    __m512i lane2 = _mm512_loadu_si512(bytes + 128);
    __m512i lane3 = _mm512_loadu_si512(bytes + 192);
    bytes += WideFoldBytes;
    size -= WideFoldBytes;
    const __m512i by16 = WideConstants(FoldBy16High, FoldBy16Low);
    for (; size >= WideFoldBytes; size -= WideFoldBytes, bytes += WideFoldBytes) {
        lane0 = FoldWide(lane0, by16, _mm512_loadu_si512(bytes));
        lane1 = FoldWide(lane1, by16, _mm512_loadu_si512(bytes + 64));
        lane2 = FoldWide(lane2, by16, _mm512_loadu_si512(bytes + 128));
        lane3 = FoldWide(lane3, by16, _mm512_loadu_si512(bytes + 192));
    }
    const __m512i by4 = WideConstants(FoldBy4High, FoldBy4Low);
    __m512i state = FoldWide(lane0, by4, lane1);
    state = FoldWide(state, by4, lane2);
    state = FoldWide(state, by4, lane3);
    for (; size >= MinFoldBytes; size -= MinFoldBytes, bytes += MinFoldBytes) {
        state = FoldWide(state, by4, _mm512_loadu_si512(bytes));
    }
    alignas(64) __m128i lanes[4];
    _mm512_store_si512(lanes, state);
    return FinishFold(lanes[0], lanes[1], lanes[2], lanes[3], bytes, size);
}

bool CanFold() {
    static const bool supported =
        __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}

bool CanFoldWide() {
    static const bool supported = CanFold() && __builtin_cpu_supports("avx512f") &&
                                  __builtin_cpu_supports("avx512vl") &&
                                  __builtin_cpu_supports("vpclmulqdq");
    return supported;
}

uint32_t ZlibCrc32(uint32_t crc, const uint8_t* bytes, size_t size) {
    // crc32 takes 32-bit lengths; larger buffers go in pieces.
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
        uint32_t raw = folded >= WideFoldBytes && CanFoldWide()
                           ? FoldRegisterWide(~crc, bytes, folded)
                           : FoldRegister(~crc, bytes, folded);
        crc = ~raw;
        bytes += folded;
        size -= folded;
    }
    return ZlibCrc32(crc, bytes, size);
}

}  // namespace service

/*
 * Checks Crc32Update against the standard check value and against zlib's crc32 on random data, and
 * checks that continuing from a previous result over pieces equals one call.
 */
#include "hashdict/Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace service {
namespace {

// zlib takes a uInt size; the largest size tested here, 1 << 19, fits.
uint32_t Zlib(uint32_t crc, const uint8_t* bytes, size_t size) {
    return static_cast<uint32_t>(crc32(crc, bytes, static_cast<uInt>(size)));
}

TEST(Crc32Test, CheckValueOfTheStandard) {
    EXPECT_EQ(Crc32Update(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32Update(0, "", 0), 0u);
}

// The seed 7 makes the data repeatable. Each size is read from a random offset of 0 to 15 to vary
// alignment, and every third size starts from 0, the rest from a random value.
TEST(Crc32Test, GivesZlibsValueForEveryLengthStartAndAlignment) {
    std::mt19937 random(7);
    std::vector<uint8_t> bytes(1 << 20);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(random());
    }
    std::vector<size_t> sizes;
    for (size_t size = 0; size <= 300; ++size) {
        sizes.push_back(size);
    }
    for (size_t size : {1023u, 1024u, 4096u + 7u, 65536u + 48u, 262144u - 1u, 1u << 19}) {
        sizes.push_back(size);
    }
    for (size_t size : sizes) {
        size_t offset = random() % 16;
        uint32_t start = size % 3 == 0 ? 0 : static_cast<uint32_t>(random());
        ASSERT_EQ(Crc32Update(start, bytes.data() + offset, size),
                  Zlib(start, bytes.data() + offset, size))
            << "size " << size << " offset " << offset;
    }
}

TEST(Crc32Test, ContinuingInPiecesEqualsOneCall) {
    std::vector<uint8_t> bytes(5000);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 131 + 7);
    }
    // 1024 + 3000 + 976 covers all 5000 bytes.
    uint32_t pieces = Crc32Update(0, bytes.data(), 1024);
    pieces = Crc32Update(pieces, bytes.data() + 1024, 3000);
    pieces = Crc32Update(pieces, bytes.data() + 4024, 976);
    EXPECT_EQ(pieces, Crc32Update(0, bytes.data(), bytes.size()));
}

}  // namespace
}  // namespace service

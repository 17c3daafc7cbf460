/*
 * Checks that FlashMemoryStream serves two four-byte header words before the movie bytes. The
 * first word is a fixed value and the second is the movie length. After the header it copies the
 * movie in order and returns StreamFalse once nothing is left. Header reads leave the count
 * argument untouched. A first read that is not exactly one header word gets nothing at all.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "player/FlashMemoryStream.h"

using game::FlashMemoryStream;
using game::StreamFalse;
using game::StreamOk;

namespace {

// got starts at 77 so the check can show that a header read does not write a count. The four bytes
// are joined little-endian.
uint32_t ReadHeaderWord(FlashMemoryStream& stream) {
    unsigned char bytes[4] = {};
    uint32_t got = 77;
    EXPECT_EQ(stream.Read(bytes, 4, &got), StreamOk);
    EXPECT_EQ(got, 77u);  // header reads report no count
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

TEST(FlashMemoryStream, HeaderThenDataThenFalse) {
    const unsigned char movie[] = {'F', 'W', 'S', 1, 2, 3, 4, 5, 6, 7};
    FlashMemoryStream stream(movie, sizeof movie);
    // The first word is the same fixed value for any movie, as the empty-movie test shows as well.
    EXPECT_EQ(ReadHeaderWord(stream), 0x55665566u);
    EXPECT_EQ(ReadHeaderWord(stream), sizeof movie);

    unsigned char buffer[16] = {};
    uint32_t got = 0;
    EXPECT_EQ(stream.Read(buffer, 4, &got), StreamOk);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::memcmp(buffer, movie, 4), 0);
    // More than what is left: exactly the rest, then StreamFalse with nothing copied.
    EXPECT_EQ(stream.Read(buffer, 16, &got), StreamOk);
    EXPECT_EQ(got, 6u);
    EXPECT_EQ(std::memcmp(buffer, movie + 4, 6), 0);
    got = 99;
    EXPECT_EQ(stream.Read(buffer, 16, &got), StreamFalse);
    EXPECT_EQ(got, 99u);
    // A null count pointer is accepted once the data is exhausted.
    EXPECT_EQ(stream.Read(buffer, 1, nullptr), StreamFalse);
}

TEST(FlashMemoryStream, EmptyMovieServesTheHeaderOnly) {
    FlashMemoryStream stream(nullptr, 0);
    EXPECT_EQ(ReadHeaderWord(stream), 0x55665566u);
    EXPECT_EQ(ReadHeaderWord(stream), 0u);
    unsigned char buffer[4];
    EXPECT_EQ(stream.Read(buffer, 4, nullptr), StreamFalse);
}

// The first read asks for 8 bytes instead of one 4-byte header word and gets StreamFalse.
TEST(FlashMemoryStream, ReadThatSkipsTheHeaderGetsNothing) {
    const unsigned char movie[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    FlashMemoryStream stream(movie, sizeof movie);
    unsigned char buffer[8] = {};
    uint32_t got = 0;
    EXPECT_EQ(stream.Read(buffer, 8, &got), StreamFalse);
    EXPECT_EQ(got, 0u);
}

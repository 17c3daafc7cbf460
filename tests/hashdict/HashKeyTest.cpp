#include "hashdict/HashKey.h"

#include <gtest/gtest.h>

namespace service {
namespace {

TEST(HashKeyTest, ParsesBothNumbersInTheirLow32Bits) {
    struct Case {
        const char* text;
        int32_t movie;
        int32_t dictionary;
    };
    const Case cases[] = {
        {"12 34", 12, 34},
        {"12    34\r\n", 12, 34},
        // Unsigned and signed decimal forms of 0xCBF43926 are the same hash.
        {"3421780262 3421780262", -873187034, -873187034},
        {"-873187034 -873187034", -873187034, -873187034},
        {"4294967296 4294967297", 0, 1},
        {"x 5", 0, 5},
    };
    for (const Case& c : cases) {
        std::optional<HashKey> key = ParseHashKey(c.text);
        ASSERT_TRUE(key.has_value()) << c.text;
        EXPECT_EQ(key->movieHash, c.movie) << c.text;
        EXPECT_EQ(key->dictionaryHash, c.dictionary) << c.text;
    }
}

TEST(HashKeyTest, NeedsASpaceFollowedByMoreThanSpaces) {
    for (const char* text : {"", "12", "12 ", "12   "}) {
        EXPECT_FALSE(ParseHashKey(text).has_value()) << '"' << text << '"';
    }
}

TEST(HashKeyTest, FormattedKeyParsesBack) {
    HashKey key{-873187034, 77};
    EXPECT_EQ(FormatHashKey(key), "3421780262 77");
    std::optional<HashKey> parsed = ParseHashKey(FormatHashKey(key));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->movieHash, key.movieHash);
    EXPECT_EQ(parsed->dictionaryHash, key.dictionaryHash);
}

}  // namespace
}  // namespace service

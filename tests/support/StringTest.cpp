/*
 * Tests UTF-8 and wide-string conversion, the replacement of malformed bytes, and prefix cutting
 * on character boundaries.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/Utf8.h"

namespace {

using namespace hoplib::string;

TEST(StringTest, Utf8RoundTripAndMalformedBytes) {
    std::string text = "没有附加配置文件 \xF0\x9F\x98\x80";
    EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
    EXPECT_EQ(Utf8ToWide("a\xE6\xb2"), L"a\xFFFD\xFFFD");
    EXPECT_EQ(Utf16Length(Utf8ToWide("\xF0\x9F\x98\x80x")), 3u);
}

TEST(StringTest, PrefixEndsOnCharacterBoundary) {
    std::string text = "ab启动";  // 2 + 3 + 3 bytes
    // Byte 4 falls inside the first three-byte character, so the prefix stops at 2; byte 5 ends
    // exactly after it.
    EXPECT_EQ(Utf8PrefixLength(text, 4), 2u);
    EXPECT_EQ(Utf8PrefixLength(text, 5), 5u);
    EXPECT_EQ(Utf8PrefixLength(text, 100), 8u);
}

}  // namespace

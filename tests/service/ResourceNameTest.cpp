/*
 * Unit tests for the resource-name helpers. IsPlainResourceName is checked against a table of
 * names, and PercentEncodedName against fixed encodings, covering reserved characters, control
 * bytes and UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "service/ResourceName.h"

namespace service {
namespace {

TEST(ResourceNameTest, PlainNamesHaveNoControlBytesBackslashQueryOrFragment) {
    const struct {
        std::string name;
        bool plain;
    } cases[] = {
        {"res/level1.dat", true},
        {"res/pics/新 hero.png", true},
        {"a%2F.swf", true},
        {"", true},
        {std::string("a\0b", 3), false},
        {"a\r\nb", false},
        {"a\x1F", false},
        {"a\x7F", false},
        {"ui\\a.png", false},
        {"a?b", false},
        {"a#b", false},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(IsPlainResourceName(entry.name), entry.plain) << entry.name;
    }
}

TEST(ResourceNameTest, EveryByteButUnreservedCharactersAndSlashIsPercentEncoded) {
    EXPECT_EQ(PercentEncodedName("res/Az09-._~/x"), "res/Az09-._~/x");
    // % is encoded too, so existing escapes are encoded again rather than kept.
    EXPECT_EQ(PercentEncodedName(" %?#:@!$&'()*+,;=\\"),
              "%20%25%3F%23%3A%40%21%24%26%27%28%29%2A%2B%2C%3B%3D%5C");
    // Hex digits are upper case, and bytes at or above 0x80 are encoded as unsigned values.
    EXPECT_EQ(PercentEncodedName(std::string("\r\n\0\x7F\xFF", 5)), "%0D%0A%00%7F%FF");
    EXPECT_EQ(PercentEncodedName("新"), "%E6%96%B0");
}

}  // namespace
}  // namespace service

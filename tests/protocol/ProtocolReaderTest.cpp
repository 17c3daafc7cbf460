/*
 * Unit tests for CPacketReader over byte ranges built in memory. They cover 32-bit little-endian
 * integers, length-prefixed strings, and both in the order a get-file request uses. The tables
 * check what each read returns, what lands in the caller's buffer and how many bytes remain,
 * including bodies that end early.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/PacketReader.h"

using service::CPacketReader;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A string's wire form is a 16-bit little-endian byte count, the bytes, and by default a trailing
// NUL. For "abc" that is 03 00 'a' 'b' 'c' 00, six bytes in all.
std::string WireString(const std::string& text, bool terminated = true) {
    std::string bytes{static_cast<char>(text.size() & 0xFF), static_cast<char>(text.size() >> 8)};
    bytes += text;
    if (terminated) {
        bytes += '\0';
    }
    return bytes;
}

}  // namespace

TEST(ProtocolReaderTest, ReadInt32TakesWhatIsLeft) {
    struct Case {
        std::string body;
        int32_t value;
        size_t remaining;
    };
    // Short bodies are read as far as they go. The three bytes 01 02 03 give 0x030201 and leave
    // nothing, and an empty body gives 0.
    const Case cases[] = {
        {std::string("\x01\x02\x03\x04\x05", 5), 0x04030201, 1},
        {std::string("\xff\xff\xff\xff", 4), -1, 0},
        {std::string("\x01\x02\x03", 3), 0x030201, 0},
        {std::string("\x7f", 1), 0x7f, 0},
        {std::string(), 0, 0},
    };
    for (const Case& c : cases) {
        auto body = Bytes(c.body);
        CPacketReader reader(body.data(), body.data() + body.size());
        EXPECT_EQ(reader.ReadInt32(), c.value) << c.body.size();
        EXPECT_EQ(reader.Remaining(), c.remaining) << c.body.size();
    }
}

TEST(ProtocolReaderTest, ReadStringCutsToCapacityAndSkipsTheWholeString) {
    struct Case {
        std::string name;
        std::string body;
        int capacity;
        int count;
        std::string text;
        size_t remaining;
    };
    const std::string long200(200, 'a');
    // The returned count is the length from the wire, not the number of bytes copied. With 200
    // bytes and capacity 128, it returns 200, keeps 127 bytes plus a NUL, and skips all 200 and
    // the terminator, leaving only X. A count of 10 with only two bytes present copies what
    // exists. A lone byte cannot hold a count, so nothing is consumed and 1 byte remains.
    const Case cases[] = {
        {"fits", WireString("abc") + "X", 128, 3, "abc", 1},
        {"200 bytes into 128", WireString(long200) + "X", 128, 200, std::string(127, 'a'), 1},
        {"exactly capacity", WireString("abcd") + "X", 4, 4, "abc", 1},
        {"no terminator at the end", WireString("abc", false), 128, 3, "abc", 0},
        {"count larger than the bytes", std::string("\x0a\x00xy", 4), 128, 10, "xy", 0},
        {"one byte only", std::string("\x05", 1), 128, 0, "", 1},
        {"empty string", WireString("") + "X", 128, 0, "", 1},
    };
    for (const Case& c : cases) {
        auto body = Bytes(c.body);
        CPacketReader reader(body.data(), body.data() + body.size());
        char buffer[256];
        // Prefilled with '#' so that a missing NUL would show up as extra characters in the
        // comparison.
        std::fill(std::begin(buffer), std::end(buffer), '#');
        EXPECT_EQ(reader.ReadString(buffer, c.capacity), c.count) << c.name;
        EXPECT_EQ(std::string(buffer), c.text) << c.name;
        EXPECT_EQ(reader.Remaining(), c.remaining) << c.name;
    }
}

TEST(ProtocolReaderTest, FieldsOfAGetFileRequestReadInOrder) {
    // Three int32 values, 1, 2 and 3, take 12 bytes. The strings take 6 and 15 more, so 33 bytes
    // are all consumed.
    std::string body = std::string("\x01\0\0\0\x02\0\0\0\x03\0\0\0", 12) + WireString("tag") +
                       WireString("dir/file.png");
    auto bytes = Bytes(body);
    CPacketReader reader(bytes.data(), bytes.data() + bytes.size());
    EXPECT_EQ(reader.ReadInt32(), 1);
    EXPECT_EQ(reader.ReadInt32(), 2);
    EXPECT_EQ(reader.ReadInt32(), 3);
    char tag[128];
    char name[128];
    EXPECT_EQ(reader.ReadString(tag, sizeof(tag)), 3);
    EXPECT_EQ(reader.ReadString(name, sizeof(name)), 12);
    EXPECT_STREQ(tag, "tag");
    EXPECT_STREQ(name, "dir/file.png");
    EXPECT_EQ(reader.Remaining(), 0u);
}

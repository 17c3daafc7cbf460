/*
 * Tests looking up entries by name in an in-memory ZIP archive, and the entry info that a lookup
 * fills in. Each test builds an archive with the shared builder and opens it through the fixture.
 * It then calls Find, which resets the output index before every lookup so that a stale value
 * cannot pass for a result. The cases cover exact and ASCII-only case-insensitive matching, and
 * name limits in UTF-16 units and in UTF-8 bytes. They also cover attributes taken from external
 * attributes, the three times taken from the DOS field or a local UT block, and sizes from the
 * central directory.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "ZipTestArchive.h"
#include "zip/ZipReader.h"

namespace settings {
namespace {

using test::BuildZip;
using test::ExactBuffer;
using test::ZipTestEntry;

// Adds a fixed epoch offset in seconds, then multiplies by ten million, so one second is
// 10,000,000 ticks. The offset is added before the cast, so negative seconds such as -86400 still
// give a positive tick count.
uint64_t FileTimeOf(int64_t unixSeconds) {
    return static_cast<uint64_t>(unixSeconds + 11644473600) * 10000000;
}

// The fields are read as UTC through timegm, so the result does not depend on the machine's time
// zone. Year and month are turned into std::tm's years since 1900 and zero-based month.
uint64_t FileTimeOf(int year, int month, int day, int hour, int minute, int second) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return FileTimeOf(timegm(&parts));
}

class ZipFindTest : public testing::Test {
protected:
    // The buffer is a heap block of exactly the archive's size, so the sanitizer catches any read
    // past its end; the open archive keeps reading from it.
    void Open(const std::vector<ZipTestEntry>& entries) {
        m_buffer = std::make_unique<ExactBuffer>(BuildZip(entries).bytes);
        m_archive.reset(OpenZip(m_buffer->Data(), m_buffer->Size()));
        ASSERT_NE(m_archive, nullptr);
    }

    // The reader writes the found index or -1, never -2, so a lookup that skips writing the index
    // fails the checks.
    ZipResult Find(const std::wstring& name, bool ignoreCase = false) {
        m_index = -2;
        return FindZipEntry(m_archive.get(), name.c_str(), ignoreCase, &m_index, &m_info);
    }

    // Declared before m_archive, so it is destroyed after the archive that reads from it.
    std::unique_ptr<ExactBuffer> m_buffer;
    ZipArchivePtr m_archive;
    int m_index = -2;
    ZipEntryInfo m_info;
};

TEST_F(ZipFindTest, NamesMatchExactlyOrWithAsciiFolding) {
    // The entries get indices 0 to 3 in this order, which is what the cases below expect.
    Open({{.name = "readme.txt", .content = "r"},
          {.name = "config/cg.txt", .content = "c"},
          {.name = "图片/Été.png", .content = "p"},
          {.name = "dir\\back.txt", .content = "b"}});
    struct Case {
        const wchar_t* name;
        bool ignoreCase;
        int index;
    };
    // An index of -1 means not found. Only ASCII letters fold. "ÉTÉ" misses the stored "Été"
    // because é and É differ, while "ÉTé" matches because only the T has to fold. Backslash and
    // slash are different characters, and a trailing space or a missing last character defeats the
    // match.
    const Case cases[] = {
        {L"config/cg.txt", false, 1},   {L"Config/cg.txt", false, -1},
        {L"Config/cg.txt", true, 1},    {L"CONFIG/CG.TXT", true, 1},
        {L"config\\cg.txt", false, -1}, {L"config\\cg.txt", true, -1},
        {L"config/cg.tx", false, -1},   {L"config/cg.txt ", false, -1},
        {L"图片/Été.png", false, 2},    {L"图片/ÉTÉ.PNG", true, -1},
        {L"图片/ÉTé.PNG", true, 2},     {L"dir\\back.txt", false, 3},
        {L"dir/back.txt", false, -1},   {L"", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " ignoreCase " << c.ignoreCase);
        EXPECT_EQ(Find(c.name, c.ignoreCase), c.index >= 0 ? ZipOk : ZipNotFound);
        // The last result is recorded on not-found as well as on success.
        EXPECT_EQ(LastZipResult(), c.index >= 0 ? ZipOk : ZipNotFound);
        EXPECT_EQ(m_index, c.index);
        // The info's index must agree with the output index, including -1 when nothing matched.
        EXPECT_EQ(m_info.index, c.index);
    }
}

TEST_F(ZipFindTest, NotFoundClearsTheInfo) {
    Open({{.name = "a.txt", .content = "abc"}});
    ASSERT_EQ(Find(L"a.txt"), ZipOk);
    EXPECT_STREQ(m_info.name, "a.txt");
    // A failed lookup after a successful one must not leave the previous entry's fields behind.
    ASSERT_EQ(Find(L"b.txt"), ZipNotFound);
    EXPECT_EQ(m_info.index, -1);
    EXPECT_STREQ(m_info.name, "");
    EXPECT_EQ(m_info.attributes, 0u);
    EXPECT_EQ(m_info.modificationTime, 0u);
    EXPECT_EQ(m_info.uncompressedSize, 0);
}

TEST_F(ZipFindTest, LongNames) {
    const std::string name255(255, 'n');
    const std::string name256(256, 'n');
    // 85 characters of three UTF-8 bytes each fit 255 bytes; 87 of them take 261.
    std::string chinese85;
    for (int i = 0; i < 85; ++i) {
        chinese85 += "字";
    }
    // 87 three-byte characters make 261 bytes.
    const std::string chinese87 = chinese85 + "字字";
    Open({{.name = name255, .content = "255"},
          {.name = name256, .content = "256"},
          {.name = chinese85, .content = "85"},
          {.name = chinese87, .content = "87"},
          {.name = "😀x", .content = "astral"}});
    EXPECT_EQ(Find(std::wstring(255, L'n')), ZipOk);
    EXPECT_EQ(m_index, 0);
    EXPECT_EQ(std::string(m_info.name), name255);
    // 256 units are never searched for, even when stored.
    EXPECT_EQ(Find(std::wstring(256, L'n')), ZipNotFound);
    EXPECT_EQ(Find(std::wstring(85, L'字')), ZipOk);
    EXPECT_EQ(m_index, 2);
    // Fewer than 256 units, but more than 259 bytes in UTF-8.
    EXPECT_EQ(Find(std::wstring(87, L'字')), ZipNotFound);
    // The emoji is one character of four UTF-8 bytes. A 16-bit wchar_t holds it as two units,
    // which must convert back together to match the stored name.
    EXPECT_EQ(Find(L"😀x"), ZipOk);
    EXPECT_EQ(m_index, 4);
}

TEST_F(ZipFindTest, StoredNameLongerThanAnySearchableName) {
    const std::string longName(300, 'q');
    Open({{.name = longName, .content = "x"}, {.name = "short", .content = "y"}});
    // A stored name longer than any searchable name matches nothing, not even its prefix.
    EXPECT_EQ(Find(std::wstring(255, L'q')), ZipNotFound);
    // Finding index 1 shows that the scan steps past the 300-byte header rather than stopping at
    // it.
    EXPECT_EQ(Find(L"short"), ZipOk);
    EXPECT_EQ(m_index, 1);
}

TEST_F(ZipFindTest, AttributesFromExternalAttributes) {
    struct Case {
        uint32_t external;
        uint32_t attributes;
    };
    const Case cases[] = {
        {0x00000000, 0x81},  // no owner-write bit: read-only
        {0x81A40000, 0x80},  // Unix rw-r--r-- file
        {0x81240000, 0x81},  // Unix r--r--r-- file
        {0x41ED0000, 0x90},  // Unix directory rwxr-xr-x
        {0x00000010, 0x91},  // DOS directory
        {0x00800020, 0xA0},  // archive, owner may write
        {0x00800002, 0x82},  // hidden
        {0x00800004, 0x84},  // system
        {0x00800001, 0x81},  // read-only bit wins over owner-write
        {0x00800037, 0xB7},  // all DOS bits
    };
    std::vector<ZipTestEntry> entries;
    for (const Case& c : cases) {
        // Entry i is named "e" followed by i, so the lookup loop below pairs each found entry with
        // cases[i].
        entries.push_back({.name = "e" + std::to_string(entries.size()),
                           .content = "x",
                           .externalAttributes = c.external});
    }
    Open(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(Find(L"e" + std::to_wstring(i)), ZipOk);
        EXPECT_EQ(m_info.attributes, cases[i].attributes);
    }
}

TEST_F(ZipFindTest, TimesFromDosTimeAndLocalUnixTimeField) {
    const int32_t modified = 1700000000;
    const int32_t accessed = 1700000100;
    const int32_t created = -86400;  // 1969-12-31
    // 2024-05-15 13:45:30: date (44 << 9 | 5 << 5 | 15), time (13 << 11 | 45 << 5 | 15).
    const uint64_t dosTime = FileTimeOf(2024, 5, 15, 13, 45, 30);
    Open({
        {.name = "dos", .content = "x"},
        {.name = "all",
         .content = "x",
         .localExtra = test::UnixTimeExtra(7, {modified, accessed, created})},
        {.name = "mtime", .content = "x", .localExtra = test::UnixTimeExtra(1, {modified})},
        {.name = "atime-after-other-block",
         .content = "x",
         .localExtra = std::string("\x0a\x00\x04\x00"
                                   "abcd",
                                   8) +
                       test::UnixTimeExtra(2, {accessed})},
        {.name = "central-only",
         .content = "x",
         .centralExtra = test::UnixTimeExtra(1, {modified})},
        {.name = "cut-short", .content = "x", .localExtra = test::UnixTimeExtra(7, {modified})},
        {.name = "leap-day",
         .content = "x",
         .dosDateTime = 0x505D0000 | (23u << 11 | 59u << 5 | 29u)},
        {.name = "invalid-date", .content = "x", .dosDateTime = 0},
    });
    struct Case {
        const wchar_t* name;
        uint64_t modification;
        uint64_t access;
        uint64_t creation;
    };
    const uint64_t leapDay = FileTimeOf(2020, 2, 29, 23, 59, 58);
    // "mtime" and "atime-after-other-block" show that flag 1 gives the modification time and flag
    // 2 the access time, and each missing time falls back to the DOS time. A UT block only in the
    // central header is ignored. "cut-short" claims three times with flags 7 but carries one, so
    // only the modification time is read. DOS time keeps seconds halved, so 29 in "leap-day"
    // becomes 58. A DOS field of 0 gives zero for all three times.
    const Case cases[] = {
        {L"dos", dosTime, dosTime, dosTime},
        {L"all", FileTimeOf(modified), FileTimeOf(accessed), FileTimeOf(created)},
        {L"mtime", FileTimeOf(modified), dosTime, dosTime},
        {L"atime-after-other-block", dosTime, FileTimeOf(accessed), dosTime},
        {L"central-only", dosTime, dosTime, dosTime},
        {L"cut-short", FileTimeOf(modified), dosTime, dosTime},
        {L"leap-day", leapDay, leapDay, leapDay},
        {L"invalid-date", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        ASSERT_EQ(Find(c.name), ZipOk);
        EXPECT_EQ(m_info.modificationTime, c.modification);
        EXPECT_EQ(m_info.accessTime, c.access);
        EXPECT_EQ(m_info.creationTime, c.creation);
    }
}

TEST_F(ZipFindTest, SizesFromCentralDirectory) {
    const std::string text = test::SampleText(5000);
    // "d" keeps the default method, deflate, and "s" sets method 0, stored.
    Open({{.name = "d", .content = text}, {.name = "s", .content = text, .method = 0}});
    ASSERT_EQ(Find(L"d"), ZipOk);
    EXPECT_EQ(m_info.uncompressedSize, 5000);
    // The builder compresses with DeflateRaw as well, so the stored compressed size must equal its
    // output exactly.
    EXPECT_EQ(m_info.compressedSize, static_cast<int32_t>(test::DeflateRaw(text).size()));
    EXPECT_LT(m_info.compressedSize, 5000);
    ASSERT_EQ(Find(L"s"), ZipOk);
    EXPECT_EQ(m_info.compressedSize, 5000);
}

}  // namespace
}  // namespace settings

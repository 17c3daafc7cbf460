/*
 * Tests for HashDictionary. Each test builds record bytes with AppendDictionaryRecord, then either
 * writes them to a temporary file for Load or passes them straight to AddRecords, and checks Count
 * and Lookup. Together they show that the first value of a key wins, both within one input and
 * across loads. Lookup returns 0 for a name that is absent or only a prefix of a key. A malformed
 * tail ends parsing but keeps the records before it, and Release empties the process-wide
 * Instance.
 */
#include "service/HashDictionary.h"

#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"

namespace service {
namespace {

using testing::TempFolder;
using testing::Wide;
using testing::WriteFile;

TEST(HashDictionaryTest, LoadKeepsTheFirstValueOfAKeyAndLooksUpByExactName) {
    TempFolder folder;
    std::string file;
    // A negative value checks that values keep their sign through the record bytes.
    AppendDictionaryRecord(file, "ui/main.swf", -123456789);
    AppendDictionaryRecord(file, "ui/logo.png", 4096);
    // The repeated key carries a different value; the expectations below show the earlier
    // -123456789 is kept and the duplicate is not counted, giving 3 rather than 4.
    AppendDictionaryRecord(file, "ui/main.swf", 7);
    // An empty name is stored like any other key and found again by Lookup("").
    AppendDictionaryRecord(file, "", 5);
    WriteFile(folder / "hashdict.txt", file);

    HashDictionary dictionary;
    ASSERT_TRUE(dictionary.Load(Wide(folder / "hashdict.txt")));
    EXPECT_EQ(dictionary.Count(), 3u);
    EXPECT_EQ(dictionary.Lookup("ui/main.swf"), -123456789);
    EXPECT_EQ(dictionary.Lookup("ui/logo.png"), 4096);
    EXPECT_EQ(dictionary.Lookup(""), 5);
    // Only exact names match, so a prefix of a stored key gives the same 0 as an unknown name.
    EXPECT_EQ(dictionary.Lookup("ui/main"), 0);
    EXPECT_EQ(dictionary.Lookup("absent.png"), 0);
}

TEST(HashDictionaryTest, MalformedTailKeepsTheRecordsBeforeIt) {
    std::string good;
    AppendDictionaryRecord(good, "a.swf", 1);
    AppendDictionaryRecord(good, "b.swf", 2);
    std::string after;
    // In the third case this valid record follows the bad one; expecting d.swf to be absent shows
    // parsing stops at the first bad record rather than skipping past it.
    AppendDictionaryRecord(after, "d.swf", 4);
    struct Case {
        const char* what;
        std::string tail;
    };
    // Each tail follows two good records: a five-byte name cut off two bytes into what follows it,
    // a length byte with nothing after it, and a length byte of 0x80 before otherwise complete
    // bytes.
    const Case cases[] = {
        {"record running past the end", std::string("\x05"
                                                    "c.swf"
                                                    "\x01\x02",
                                                    8)},
        {"lone length byte", std::string("\x05", 1)},
        {"length byte of 128 or more", std::string("\x80"
                                                   "c.swf"
                                                   "\x01\x02\x03\x04",
                                                   10) +
                                           after},
    };
    for (const Case& c : cases) {
        HashDictionary dictionary;
        std::string bytes = good + c.tail;
        // AddRecords parses a byte buffer directly, so these cases need no file.
        dictionary.AddRecords(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        // A count of 2 in every case means nothing from the tail was added, including the later
        // d.swf.
        EXPECT_EQ(dictionary.Count(), 2u) << c.what;
        EXPECT_EQ(dictionary.Lookup("b.swf"), 2) << c.what;
        EXPECT_EQ(dictionary.Lookup("d.swf"), 0) << c.what;
    }
}

TEST(HashDictionaryTest, SecondLoadAddsOnlyNewKeysAndMissingFileFails) {
    TempFolder folder;
    std::string first;
    AppendDictionaryRecord(first, "a.swf", 1);
    std::string second;
    AppendDictionaryRecord(second, "a.swf", 10);
    AppendDictionaryRecord(second, "b.swf", 20);
    WriteFile(folder / "first.txt", first);
    WriteFile(folder / "second.txt", second);

    HashDictionary dictionary;
    // A missing file makes Load return false and leaves the dictionary usable for the loads that
    // follow.
    EXPECT_FALSE(dictionary.Load(Wide(folder / "missing.txt")));
    ASSERT_TRUE(dictionary.Load(Wide(folder / "first.txt")));
    ASSERT_TRUE(dictionary.Load(Wide(folder / "second.txt")));
    // The second file's 10 for a.swf is ignored because the key already exists, while its new key
    // b.swf is added.
    EXPECT_EQ(dictionary.Lookup("a.swf"), 1);
    EXPECT_EQ(dictionary.Lookup("b.swf"), 20);
}

// Instance is shared by the whole process, so the test ends with Release to leave an empty
// dictionary for any later test.
TEST(HashDictionaryTest, ProcessWideInstanceStartsEmptyAfterRelease) {
    std::string bytes;
    AppendDictionaryRecord(bytes, "a.swf", 1);
    HashDictionary::Instance().AddRecords(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          bytes.size());
    EXPECT_EQ(HashDictionary::Instance().Lookup("a.swf"), 1);
    HashDictionary::Release();
    // After Release, Instance hands back a fresh, empty dictionary, so the earlier record is gone.
    EXPECT_EQ(HashDictionary::Instance().Lookup("a.swf"), 0);
    HashDictionary::Release();
}

}  // namespace
}  // namespace service

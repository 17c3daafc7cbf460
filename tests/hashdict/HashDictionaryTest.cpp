#include "hashdict/HashDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testing/TempFolder.h"

namespace service {
namespace {

using testing::TempFolder;
using testing::Wide;
using testing::WriteFile;

TEST(HashDictionaryTest, LoadKeepsTheFirstValueOfAKeyAndLooksUpByExactName) {
    TempFolder folder;
    std::string file;
    AppendDictionaryRecord(file, "ui/main.swf", -123456789);
    AppendDictionaryRecord(file, "ui/logo.png", 4096);
    AppendDictionaryRecord(file, "ui/main.swf", 7);
    AppendDictionaryRecord(file, "", 5);
    WriteFile(folder / "hashdict.txt", file);

    HashDictionary dictionary;
    ASSERT_TRUE(dictionary.Load(Wide(folder / "hashdict.txt")));
    EXPECT_EQ(dictionary.Count(), 3u);
    EXPECT_EQ(dictionary.Lookup("ui/main.swf"), -123456789);
    EXPECT_EQ(dictionary.Lookup("ui/logo.png"), 4096);
    EXPECT_EQ(dictionary.Lookup(""), 5);
    EXPECT_EQ(dictionary.Lookup("ui/main"), 0);
    EXPECT_EQ(dictionary.Lookup("absent.png"), 0);
}

TEST(HashDictionaryTest, MalformedTailKeepsTheRecordsBeforeIt) {
    std::string good;
    AppendDictionaryRecord(good, "a.swf", 1);
    AppendDictionaryRecord(good, "b.swf", 2);
    std::string after;
    AppendDictionaryRecord(after, "d.swf", 4);
    struct Case {
        const char* what;
        std::string tail;
    };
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
        dictionary.AddRecords(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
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
    EXPECT_FALSE(dictionary.Load(Wide(folder / "missing.txt")));
    ASSERT_TRUE(dictionary.Load(Wide(folder / "first.txt")));
    ASSERT_TRUE(dictionary.Load(Wide(folder / "second.txt")));
    EXPECT_EQ(dictionary.Lookup("a.swf"), 1);
    EXPECT_EQ(dictionary.Lookup("b.swf"), 20);
}

TEST(HashDictionaryTest, LookupsDuringALoadSeeTheOldTableOrTheNewOne) {
    constexpr int Probes = 50;
    constexpr int LoadedRecords = 100000;
    std::vector<std::string> probes;
    std::string first;
    for (int i = 0; i < Probes; ++i) {
        probes.push_back("probe/" + std::to_string(i));
        AppendDictionaryRecord(first, probes.back(), i + 1);
    }
    std::string second;
    for (int i = 0; i < LoadedRecords; ++i) {
        AppendDictionaryRecord(second, "res/" + std::to_string(i) + ".swf", i);
    }
    AppendDictionaryRecord(second, "probe/0", -1);
    TempFolder folder;
    WriteFile(folder / "hashdict.txt", second);

    HashDictionary dictionary;
    dictionary.AddRecords(reinterpret_cast<const unsigned char*>(first.data()), first.size());
    const uint64_t generation = dictionary.Generation();
    std::atomic<bool> started{false};
    std::atomic<bool> loaded{false};
    std::set<size_t> counts;
    int wrongValues = 0;
    std::thread reader([&] {
        started = true;
        while (!loaded) {
            counts.insert(dictionary.Count());
            for (int i = 0; i < Probes; ++i) {
                wrongValues += dictionary.Lookup(probes[i]) == i + 1 ? 0 : 1;
            }
        }
    });
    while (!started) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(dictionary.Load(Wide(folder / "hashdict.txt")));
    loaded = true;
    reader.join();

    EXPECT_EQ(wrongValues, 0);
    const std::set<size_t> tables = {Probes, Probes + LoadedRecords};
    EXPECT_TRUE(std::includes(tables.begin(), tables.end(), counts.begin(), counts.end()))
        << counts.size() << " different sizes seen";
    EXPECT_EQ(dictionary.Lookup("res/99999.swf"), 99999);
    EXPECT_EQ(dictionary.Generation(), generation + 1);
}

TEST(HashDictionaryTest, ProcessWideInstanceStartsEmptyAfterRelease) {
    std::string bytes;
    AppendDictionaryRecord(bytes, "a.swf", 1);
    HashDictionary::Instance().AddRecords(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          bytes.size());
    EXPECT_EQ(HashDictionary::Instance().Lookup("a.swf"), 1);
    HashDictionary::Release();
    EXPECT_EQ(HashDictionary::Instance().Lookup("a.swf"), 0);
    HashDictionary::Release();
}

}  // namespace
}  // namespace service

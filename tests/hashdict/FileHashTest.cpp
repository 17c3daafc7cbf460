#include "hashdict/FileHash.h"

#include <gtest/gtest.h>

#include <string>

#include "cache/ScrambleHead.h"
#include "hashdict/HashedSuffixes.h"
#include "testing/TempFolder.h"

namespace service {
namespace {

using testing::TempFolder;
using testing::Wide;
using testing::WriteFile;

// CRC-32 check value of "123456789"; its top bit is set.
constexpr uint32_t CheckCrc = 0xCBF43926u;

class FileHashTest : public ::testing::Test {
protected:
    void SetUp() override { SetHashedSuffixes(DefaultHashedSuffixes); }
    void TearDown() override { ReleaseHashedSuffixes(); }

    TempFolder m_folder;
};

TEST_F(FileHashTest, ExtensionDecidesBetweenContentSizeAndNothing) {
    struct Case {
        const char* name;
        int32_t expected;
    };
    const Case cases[] = {
        {"movie.swf", static_cast<int32_t>(CheckCrc)},
        {"data.dat", static_cast<int32_t>(CheckCrc)},
        {"picture.png", 9},
        {"noextension", 0},
        {"partial.sw", static_cast<int32_t>(CheckCrc)},    // a substring of the list matches
        {"trailingdot.", static_cast<int32_t>(CheckCrc)},  // so does the empty extension
    };
    for (const Case& c : cases) {
        WriteFile(m_folder / c.name, "123456789");
        EXPECT_EQ(FileHash(Wide(m_folder / c.name).c_str(), nullptr, 0, false), c.expected)
            << c.name;
    }
    EXPECT_LT(FileHash(Wide(m_folder / "movie.swf").c_str(), nullptr, 0, false), 0);
}

TEST_F(FileHashTest, BufferIsHashedInsteadOfTheFile) {
    const std::string bytes = "123456789";
    EXPECT_EQ(FileHash(L"absent.swf", bytes.data(), 9, false), static_cast<int32_t>(CheckCrc));
    EXPECT_EQ(FileHash(L"absent.png", bytes.data(), 9, false), 9);
    EXPECT_EQ(FileHash(nullptr, bytes.data(), 9, false), 0);
}

TEST_F(FileHashTest, MissingFileHashesAsEmptyContentOrMinusOneSize) {
    EXPECT_EQ(FileHash(Wide(m_folder / "gone.swf").c_str(), nullptr, 0, false), 0);
    EXPECT_EQ(FileHash(Wide(m_folder / "gone.png").c_str(), nullptr, 0, false), -1);
}

TEST_F(FileHashTest, ScrambledFileHashesLikeItsPlainContent) {
    for (size_t size : {size_t{6}, size_t{255}, size_t{3000}}) {
        std::string plain(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            plain[i] = static_cast<char>(i * 7 + 3);
        }
        std::string scrambled = plain;
        cache::ScrambleHead(scrambled.data(), scrambled.size());
        WriteFile(m_folder / "plain.swf", plain);
        WriteFile(m_folder / "cached.swf", scrambled);
        int32_t expected = Crc32Of(plain.data(), plain.size());
        EXPECT_EQ(FileHash(Wide(m_folder / "plain.swf").c_str(), nullptr, 0, false), expected);
        EXPECT_EQ(FileHash(Wide(m_folder / "cached.swf").c_str(), nullptr, 0, true), expected)
            << size;
        EXPECT_NE(FileHash(Wide(m_folder / "cached.swf").c_str(), nullptr, 0, false), expected);
    }
}

TEST_F(FileHashTest, SixByteFileHasOnlyItsFirstWordScrambled) {
    std::string bytes = "abcdef";
    cache::ScrambleHead(bytes.data(), bytes.size());
    EXPECT_NE(bytes.substr(0, 4), "abcd");
    EXPECT_EQ(bytes.substr(4), "ef");
}

TEST_F(FileHashTest, UnsetListHashesEverythingBySize) {
    ReleaseHashedSuffixes();
    WriteFile(m_folder / "movie.swf", "123456789");
    EXPECT_EQ(FileHash(Wide(m_folder / "movie.swf").c_str(), nullptr, 0, false), 9);
}

}  // namespace
}  // namespace service

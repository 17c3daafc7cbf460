/*
 * Tests the file stream class against real files in a temporary folder: creating and reading back,
 * failing on a missing file, copying between streams and truncating.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/Stream.h"
#include "support/Utf8.h"

namespace {

using namespace hoplib::stream;

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name make the folder unique, so parallel runs and separate tests
        // do not share files.
        m_dir = std::filesystem::temp_directory_path() /
                ("stream-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::wstring PathOf(const std::string& name) {
        // The stream takes wide paths, so the UTF-8 filesystem path is converted.
        return hoplib::string::Utf8ToWide((m_dir / name).string());
    }

    std::filesystem::path m_dir;
};

TEST_F(StreamTest, CreateWriteAndReadBack) {
    {
        CFileStream out(PathOf("a.bin"), ModeCreateNew);
        EXPECT_EQ(out.Write("hello world", 11), 11);
        EXPECT_EQ(out.GetSize(), 11);
    }
    // The writer went out of scope just above, before this second open.
    CFileStream in(PathOf("a.bin"), ModeOpenReadWrite);
    char buffer[32] = {};
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 11);
    EXPECT_EQ(std::string(buffer), "hello world");
    // At end of file Read returns 0, not -1.
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 0);
}

TEST_F(StreamTest, MissingFileWithoutCreateFailsEveryCall) {
    CFileStream stream(PathOf("missing.bin"), ModeOpenReadWrite);
    char buffer[4];
    // The failed open leaves handle -1, and every later call returns -1 without acting.
    EXPECT_EQ(stream.Handle(), -1);
    EXPECT_EQ(stream.Read(buffer, 4), -1);
    EXPECT_EQ(stream.Write(buffer, 4), -1);
    EXPECT_EQ(stream.GetSize(), -1);
}

TEST_F(StreamTest, CopyFromZeroCopiesWholeSourceAndRestoresPosition) {
    std::string content(20000, 'q');
    for (size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>('a' + i % 26);
    }
    {
        CFileStream out(PathOf("src.bin"), ModeCreateNew);
        out.Write(content.data(), static_cast<int64_t>(content.size()));
    }
    CFileStream source(PathOf("src.bin"), ModeOpenReadWrite);
    source.Seek(500, SeekBegin);
    CFileStream target(PathOf("dst.bin"), ModeCreateNew);
    // A count of 0 copies the whole source from its start, all 20000 bytes, although the source
    // sat at 500; it then puts the source back at 500.
    EXPECT_EQ(target.CopyFrom(source, 0), 20000);
    EXPECT_EQ(source.Seek(0, SeekCurrent), 500);
    EXPECT_EQ(target.GetSize(), 20000);

    CFileStream partial(PathOf("part.bin"), ModeCreateNew);
    // A non-zero count copies from the source's current position, so the first bytes match content
    // from offset 500.
    EXPECT_EQ(partial.CopyFrom(source, 100), 100);
    target.Seek(0, SeekBegin);
    char head[3] = {};
    partial.Seek(0, SeekBegin);
    partial.Read(head, 3);
    EXPECT_EQ(std::string(head, 3), content.substr(500, 3));
}

TEST_F(StreamTest, SetSizeTruncates) {
    CFileStream stream(PathOf("s.bin"), ModeCreateNew);
    stream.Write("0123456789", 10);
    EXPECT_TRUE(stream.SetSize(4));
    EXPECT_EQ(stream.GetSize(), 4);
}

}  // namespace

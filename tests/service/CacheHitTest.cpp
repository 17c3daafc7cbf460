// Cache hits answered from the verified-file memo and sent straight from the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "SessionServerFixture.h"
#include "cache/ScrambleHead.h"
#include "hashdict/FileHash.h"

namespace service {
namespace {

using testing::Eventually;
using testing::WriteFile;

constexpr int64_t HourNs = int64_t{3600} * 1000000000;

// Produces deterministic pseudo-random content. Each byte is the top 8 bits of a 32-bit state
// advanced by a multiply and add, so the same size and seed always give the same bytes.
std::string Bytes(size_t size, int seed) {
    std::string bytes(size, '\0');
    uint32_t state = 2166136261u ^ static_cast<uint32_t>(seed);
    for (char& byte : bytes) {
        state = state * 16777619u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Cache files hold content with its head passed through ScrambleHead. Tests write that form to the
// cache and the plain form to the content server.
std::string Scrambled(std::string bytes) {
    cache::ScrambleHead(bytes.data(), bytes.size());
    return bytes;
}

int32_t Crc(const std::string& bytes) {
    return Crc32Of(bytes.data(), bytes.size());
}

// Rewrites from offset 0 through the existing file. ReplaceByRename instead puts a new file under
// the old name, so the tests cover both ways a cached file can change.
void OverwriteInPlace(const std::filesystem::path& path, const std::string& bytes) {
    int file = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::pwrite(file, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(file);
}

void ReplaceByRename(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::path temporary = path;
    temporary += ".new";
    WriteFile(temporary, bytes);
    std::filesystem::rename(temporary, path);
}

// Files written by a test are only moments old, which the memo does not trust; with its wall clock
// an hour ahead they count as settled, so the memo is used from the first verified read on.
class CacheHitTest : public testing::SessionServerFixture<> {
protected:
    // Pins the tick source to m_ticks, so tick-based server behaviour does not follow the real
    // clock.
    void ConfigureServer(CSessionServer& server) override {
        server.SetTickSource([this] { return m_ticks.load(); });
        server.FileMemo().SetWallClock([] { return SystemWallClock()() + HourNs; });
    }

    // The cache file and the content server's copy of name, both current.
    void Publish(const std::string& name, const std::string& plain, bool hashedBySize = false) {
        WriteFile(m_cache / name, Scrambled(plain));
        WriteFile(m_contentFolder / name, plain);
        // The dictionary entry is the CRC of the plain bytes, or the plain size itself when
        // hashedBySize is set.
        ExpectInDictionary(name, hashedBySize ? static_cast<int32_t>(plain.size()) : Crc(plain));
    }

    std::atomic<uint64_t> m_ticks{1000};
};

TEST_F(CacheHitTest, EverySizeArrivesByteForByteOnFirstAndLaterHits) {
    auto client = ConnectedClient();
    // Sizes around 256 plus one over 5 MiB, each as swf and png, make 12 files. Every round must
    // be served from the cache, so the content server sees no request and the memo ends with all
    // 12.
    for (size_t size : {size_t{0}, size_t{1}, size_t{255}, size_t{256}, size_t{257},
                        size_t{5 * 1024 * 1024 + 3}}) {
        for (const char* extension : {"swf", "png"}) {
            std::string name = "sizes/f" + std::to_string(size) + "." + extension;
            const std::string plain = Bytes(size, static_cast<int>(size));
            Publish(name, plain, std::string(extension) == "png");
            for (int round = 0; round < 3; ++round) {
                auto reply = client->GetFile(name);
                ASSERT_TRUE(reply.has_value()) << name;
                EXPECT_EQ(reply->status, 0) << name;
                EXPECT_EQ(reply->size, static_cast<int32_t>(size)) << name;
                EXPECT_TRUE(reply->content == plain) << name << " round " << round;
            }
        }
    }
    EXPECT_TRUE(m_content.RequestedPaths().empty());
    EXPECT_EQ(m_server->KnownFileCount(), 12u);
}

TEST_F(CacheHitTest, ReplacedAndInPlaceModifiedFilesAreFetchedAgain) {
    const std::string replacedPlain = Bytes(40000, 1);
    const std::string modifiedPlain = Bytes(40000, 2);
    Publish("a/replaced.swf", replacedPlain);
    Publish("a/modified.swf", modifiedPlain);
    auto client = ConnectedClient();
    for (const char* name : {"a/replaced.swf", "a/modified.swf"}) {
        auto first = client->GetFile(name);
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(first->status, 0);
    }
    // One verified read each has put both files in the memo.
    ASSERT_EQ(m_server->KnownFileCount(), 2u);

    // Past the file system's timestamp step, so the writes below give the files new times.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ReplaceByRename(m_cache / "a/replaced.swf", Scrambled(Bytes(40000, 3)));
    std::string damaged = Scrambled(modifiedPlain);
    // One byte changes and the size stays 40000.
    damaged[1000] = static_cast<char>(damaged[1000] ^ 0x55);
    OverwriteInPlace(m_cache / "a/modified.swf", damaged);

    for (const auto& [name, plain] :
         {std::pair{"a/replaced.swf", replacedPlain}, {"a/modified.swf", modifiedPlain}}) {
        auto again = client->GetFile(name);
        ASSERT_TRUE(again.has_value()) << name;
        EXPECT_EQ(again->status, 0) << name;
        EXPECT_TRUE(again->content == plain) << name;
    }
    // There is one fetch per changed file. Both replies match the original plain bytes, not the
    // changed cache files.
    EXPECT_EQ(m_content.RequestedPaths().size(), 2u);
}

TEST_F(CacheHitTest, FileShrunkAfterItsSizeWasAnnouncedClosesOnlyThatConnection) {
    // 32 MiB is far more than the 64 KiB the reader takes, so the server is still sending the file
    // when it is cut to 1 MiB.
    const size_t size = 32 * 1024 * 1024;
    const std::string big = Bytes(size, 4);
    Publish("big/shrinks.png", big, true);
    Publish("small/other.swf", Bytes(3000, 5));

    auto reader = ConnectedClient();
    ASSERT_TRUE(reader->RequestFile(1, 2, 3, "t", "big/shrinks.png"));
    // The reply's head and size are on their way; the rest waits for a reader that is not reading.
    auto start = reader->ReceiveBytes(64 * 1024);
    ASSERT_TRUE(start.has_value());
    std::filesystem::resize_file(m_cache / "big/shrinks.png", 1024 * 1024);

    // A second connection must still be served while the first one, whose file is now shorter than
    // announced, gets closed.
    auto other = ConnectedClient();
    auto answer = other->GetFile("small/other.swf");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 0);
    EXPECT_TRUE(reader->WaitForClose());
}

TEST_F(CacheHitTest, SlowReaderOfALargeFileDoesNotHoldUpOthers) {
    const std::string big = Bytes(24 * 1024 * 1024 + 11, 6);
    const std::string small = Bytes(2000, 7);
    Publish("big/movie.swf", big);
    Publish("small/icon.swf", small);
    auto slow = ConnectedClient();
    auto warm = slow->GetFile("big/movie.swf");
    ASSERT_TRUE(warm.has_value());
    // The first full read verified the file, so it is now in the memo.
    ASSERT_EQ(m_server->KnownFileCount(), 1u);

    // Known now, so this reply leaves from the file, as fast as the slow reader takes it.
    ASSERT_TRUE(slow->RequestFile(7, 8, 9, "slow", "big/movie.swf"));
    auto quick = ConnectedClient();
    for (int i = 0; i < 20; ++i) {
        auto reply = quick->GetFile("small/icon.swf");
        ASSERT_TRUE(reply.has_value());
        EXPECT_TRUE(reply->content == small);
    }
    // The slow reader's reply is read only after all 20 round trips on the other connection are
    // done.
    auto late = slow->ReceiveFileReply();
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->tag, "slow");
    EXPECT_TRUE(late->content == big);
}

TEST_F(CacheHitTest, ReaderLeavingInTheMiddleOfAFileLeavesTheServerServing) {
    const std::string big = Bytes(16 * 1024 * 1024, 9);
    Publish("big/left.png", big, true);
    Publish("small/after.swf", Bytes(1000, 10));
    // Done three times, so that one dropped connection mid-file cannot hide a problem that only
    // shows on a later one.
    for (int i = 0; i < 3; ++i) {
        auto leaving = ConnectedClient();
        ASSERT_TRUE(leaving->RequestFile(1, 2, 3, "t", "big/left.png"));
        ASSERT_TRUE(leaving->ReceiveBytes(100000).has_value());
        // Closing with unread bytes resets the connection under the server's next send.
        leaving->Close();
    }
    auto other = ConnectedClient();
    auto answer = other->GetFile("small/after.swf");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 0);
}

}  // namespace
}  // namespace service

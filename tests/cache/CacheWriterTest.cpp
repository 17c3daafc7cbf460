/*
 * Checks CacheWriter, which writes queued bodies to cache files and hands each body's storage back
 * through a BodyReturn callback, whether it was written or not. ReturnedBodies counts those
 * returns under a lock so tests can wait for them. The files found afterwards must hold each body
 * with its head scrambled by ScrambleHead. The last test checks that WriteCacheFile leaves nothing
 * behind when it cannot write a path.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "cache/CacheFile.h"
#include "cache/CacheWriter.h"
#include "cache/ScrambleHead.h"
#include "testing/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using service::testing::ReadFile;
using service::testing::TempFolder;
using service::testing::WriteFile;

// Waits are bounded, so a return that never arrives fails the test instead of hanging it.
constexpr std::chrono::seconds GenerousWait{60};

std::vector<uint8_t> Body(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // The period of 251 differs from 256, so the pattern does not line up with byte values;
        // the seed makes bodies of one size differ.
        bytes[i] = static_cast<uint8_t>((i + seed) % 251);
    }
    return bytes;
}

std::string Scrambled(const std::vector<uint8_t>& body) {
    std::string bytes(body.begin(), body.end());
    cache::ScrambleHead(bytes.data(), bytes.size());
    return bytes;
}

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Counts the bodies handed back, with the storage they come back with.
class ReturnedBodies {
public:
    cache::CacheWriter::BodyReturn Receiver() {
        return [this](std::vector<uint8_t>&& body) {
            {
                std::lock_guard hold(m_lock);
                m_sizes.insert(body.size());
                ++m_count;
            }
            // Notifies after the lock is released, so a waiter can take it at once.
            m_changed.notify_all();
        };
    }

    bool WaitFor(size_t count) {
        std::unique_lock hold(m_lock);
        // Returns false if count returns have not arrived within GenerousWait.
        return m_changed.wait_for(hold, GenerousWait, [&] { return m_count >= count; });
    }

    std::multiset<size_t> Sizes() {
        std::lock_guard hold(m_lock);
        return m_sizes;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::multiset<size_t> m_sizes;
    size_t m_count = 0;
};

class CacheWriterTest : public ::testing::Test {
protected:
    TempFolder m_folder;
    ReturnedBodies m_returned;
    // Declared after m_returned, so the receiver exists when the writer is built and outlives the
    // writer.
    cache::CacheWriter m_writer{m_returned.Receiver()};
};

TEST_F(CacheWriterTest, WritesCreateFoldersAndReplaceFilesWithTheHeadScrambled) {
    fs::path root = m_folder.Path();
    fs::path nested = root / "a" / "b" / "c" / "new.bin";
    fs::path existing = root / "old.bin";
    WriteFile(existing, std::string(1000, 'x'));

    m_writer.Enqueue(nested.wstring(), Body(300, 0));
    m_writer.Enqueue(existing.wstring(), Body(10, 0));
    ASSERT_TRUE(m_returned.WaitFor(2));

    EXPECT_EQ(ReadFile(nested), Scrambled(Body(300, 0)));
    EXPECT_EQ(ReadFile(existing), Scrambled(Body(10, 0)));
    // Only the results are left in the folder, with no temporary files beside them.
    EXPECT_EQ(Entries(root), (std::set<std::string>{"a", "old.bin"}));
    EXPECT_EQ(Entries(nested.parent_path()), (std::set<std::string>{"new.bin"}));
    // The storage comes back for reuse.
    EXPECT_EQ(m_returned.Sizes(), (std::multiset<size_t>{10, 300}));
}

TEST_F(CacheWriterTest, TheLaterOfTwoBodiesForOnePathWins) {
    fs::path path = m_folder.Path() / "twice.bin";
    m_writer.Enqueue(path.wstring(), Body(500, 1));
    m_writer.Enqueue(path.wstring(), Body(400, 2));
    ASSERT_TRUE(m_returned.WaitFor(2));
    // Both bodies come back, but the file holds the one enqueued later.
    EXPECT_EQ(ReadFile(path), Scrambled(Body(400, 2)));
}

TEST_F(CacheWriterTest, AfterStopBodiesComeBackUnwritten) {
    // After Stop, Enqueue still returns each body through the callback, but writes nothing.
    m_writer.Stop();
    m_writer.Enqueue((m_folder.Path() / "late.bin").wstring(), Body(64, 0));
    ASSERT_TRUE(m_returned.WaitFor(1));
    EXPECT_TRUE(Entries(m_folder.Path()).empty());
}

TEST(CacheFileTest, UnwritablePathLeavesNothingBehind) {
    TempFolder folder;
    fs::path blocker = folder.Path() / "file";
    WriteFile(blocker, "not a folder");
    std::vector<uint8_t> body(64, 1);
    // The parent is a file, so no folder can be made there. An empty path fails too, and neither
    // leaves a file behind.
    EXPECT_FALSE(cache::WriteCacheFile((blocker / "cached.bin").wstring(), body));
    EXPECT_FALSE(cache::WriteCacheFile(L"", body));
    EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"file"}));
}

}  // namespace

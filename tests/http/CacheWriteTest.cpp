#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "HttpClientFixture.h"
#include "cache/CacheFile.h"
#include "cache/ScrambleHead.h"

namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "http-cache-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(m_path); }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string Scrambled(std::string bytes) {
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

// The writer renames finished files into place, so a file is either old or complete.
bool WaitForContent(const fs::path& path, const std::string& expected) {
    auto deadline = std::chrono::steady_clock::now() + GenerousWait;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(path) && ReadFile(path) == expected) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class CacheWriteTest : public HttpClientTest {
protected:
    std::unique_ptr<http::CCurlHttpRequest> SavedGet(const std::string& path,
                                                     const fs::path& localPath) {
        auto request = m_collector.Get(m_server.Url(path));
        request->m_save = true;
        request->m_localPath = localPath.wstring();
        return request;
    }

    TempFolder m_folder;
};

TEST_F(CacheWriteTest, SavedBodiesCreateFoldersAndReplaceFilesWithTheHeadScrambled) {
    fs::path nested = m_folder.Path() / "a" / "b" / "c" / "new.bin";
    fs::path existing = m_folder.Path() / "old.bin";
    WriteFile(existing, std::string(1000, 'x'));

    Submit(SavedGet("/bytes/300", nested));
    Submit(SavedGet("/bytes/10", existing));
    ASSERT_TRUE(m_collector.DispatchUntil(*m_client, 2));

    EXPECT_TRUE(WaitForContent(nested, Scrambled(PatternBytes(300))));
    EXPECT_TRUE(WaitForContent(existing, Scrambled(PatternBytes(10))));
    EXPECT_EQ(Entries(m_folder.Path()), (std::set<std::string>{"a", "old.bin"}));
    EXPECT_EQ(Entries(nested.parent_path()), (std::set<std::string>{"new.bin"}));
}

TEST_F(CacheWriteTest, FailedResponsesAreNotSaved) {
    fs::path notFound = m_folder.Path() / "missing.bin";
    fs::path dropped = m_folder.Path() / "dropped.bin";
    Submit(SavedGet("/status/404", notFound));
    Submit(SavedGet("/drop", dropped));
    ASSERT_TRUE(m_collector.DispatchUntil(*m_client, 2));

    // Written after the failures were dispatched, so once it is there they had their turn.
    fs::path later = m_folder.Path() / "later.bin";
    Submit(SavedGet("/bytes/5", later));
    ASSERT_TRUE(m_collector.DispatchUntil(*m_client, 3));
    ASSERT_TRUE(WaitForContent(later, Scrambled(PatternBytes(5))));
    EXPECT_EQ(Entries(m_folder.Path()), (std::set<std::string>{"later.bin"}));
}

TEST(CacheFileTest, UnwritablePathLeavesNothingBehind) {
    TempFolder folder;
    fs::path blocker = folder.Path() / "file";
    WriteFile(blocker, "not a folder");
    std::vector<uint8_t> body(64, 1);
    EXPECT_FALSE(cache::WriteCacheFile((blocker / "cached.bin").wstring(), body));
    EXPECT_FALSE(cache::WriteCacheFile(L"", body));
    EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"file"}));
}

}  // namespace

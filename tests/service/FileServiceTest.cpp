/*
 * Exercises the static CFileService. It covers port scanning past busy ports, port 0, no-op calls
 * without a server, and whole-file writes that replace a file or leave it untouched. It also
 * serves a game client from cache and content server, and checks that reloading the dictionary
 * clears the verified-file memo. TearDown shuts the service down after every test so its static
 * state does not carry over.
 */
#include "service/FileService.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "ContentServer.h"
#include "GameClient.h"
#include "cache/ScrambleHead.h"
#include "hashdict/FileHash.h"
#include "hashdict/HashDictionary.h"
#include "hashdict/HashedSuffixes.h"
#include "http/CCurlHttpClient.h"
#include "service/SessionServer.h"
#include "support/Log.h"
#include "testing/LogRecorder.h"
#include "testing/LoopbackListener.h"
#include "testing/TempFolder.h"

namespace service {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::Wide;
using testing::WriteFile;

class FileServiceTest : public ::testing::Test {
protected:
    void TearDown() override { CFileService::Shutdown(); }
};

TEST_F(FileServiceTest, StartServerMovesPastBusyPorts) {
    testsupport::LogRecorder log;
    // Holds one loopback port so StartServer must fail on it.
    testsupport::LoopbackListener first;
    ASSERT_NE(first.Port(), 0);
    // When another socket holds it already, it may still be free for listening.
    testsupport::LoopbackListener second(first.Port() + 1);

    int port = CFileService::StartServer(first.Port());
    // If the second listener holds first+1, the service must skip two ports: with first at 40000
    // it lands on 40002 or later. Otherwise it lands on 40001 or later.
    EXPECT_GE(port, first.Port() + (second.Port() != 0 ? 2 : 1));
    EXPECT_LT(port, first.Port() + CFileService::PortAttempts);
    EXPECT_EQ(CFileService::ListeningPort(), port);
    EXPECT_TRUE(log.HasPrefix(hoplib::LogLevelProgress, L"bind port " + std::to_wstring(port)));
    // An error entry must name the busy starting port.
    EXPECT_TRUE(log.HasPrefix(hoplib::LogLevelError, L"绑定FileSrv服务器套接字到localhost:" +
                                                         std::to_wstring(first.Port()) + L"失败"));
}

TEST_F(FileServiceTest, PortZeroBindsASystemChosenPortAndReturnsZero) {
    // Asked for port 0, StartServer returns 0, while ListeningPort reports the real port.
    EXPECT_EQ(CFileService::StartServer(0), 0);
    EXPECT_GT(CFileService::ListeningPort(), 0);
    EXPECT_TRUE(CFileService::StartProcessing());
}

TEST_F(FileServiceTest, ServerOperationsDoNothingWithoutAServer) {
    // Before StartServer, StartProcessing fails and the setters must not crash.
    EXPECT_FALSE(CFileService::StartProcessing());
    EXPECT_EQ(CFileService::ListeningPort(), 0);
    CFileService::SetLocalAddress(L"/tmp/");
    CFileService::SetResourceAddress("http://127.0.0.1/");
    EXPECT_EQ(CFileService::Server(), nullptr);
}

TEST_F(FileServiceTest, WriteWholeFileReplacesTheFileOrFailsWhenItCannotBeCreated) {
    TempFolder folder;
    const std::wstring path = Wide(folder / "movie.dat");
    const std::string longer = "a longer first version";
    ASSERT_TRUE(CFileService::WriteWholeFile(path.c_str(), longer.data(),
                                             static_cast<int64_t>(longer.size())));
    // The shorter second write must replace the file entirely; a plain overwrite would leave
    // "short" followed by the tail of the first version.
    ASSERT_TRUE(CFileService::WriteWholeFile(path.c_str(), "short", 5));
    EXPECT_EQ(ReadFile(folder / "movie.dat"), "short");
    // The missing parent folders are not created, so the write fails.
    EXPECT_FALSE(CFileService::WriteWholeFile(Wide(folder / "no/such/folder.dat").c_str(), "x", 1));
}

// A file size limit cuts the write short, as a full disk would.
TEST_F(FileServiceTest, AWriteThatStopsShortFailsAndLeavesTheOldFileWhole) {
    TempFolder folder;
    const std::wstring path = Wide(folder / "movie.dat");
    ASSERT_TRUE(CFileService::WriteWholeFile(path.c_str(), "old contents", 12));
    const std::string bigger(10000, 'n');
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // A 4096-byte limit stops the 10000-byte write partway through.
    small.rlim_cur = 4096;
    // With SIGXFSZ ignored, the oversized write fails with an error instead of killing the test
    // process.
    const sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = CFileService::WriteWholeFile(path.c_str(), bigger.data(),
                                                      static_cast<int64_t>(bigger.size()));
    // The limit and handler are restored straight after the write, before any check can stop the
    // test.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(folder / "movie.dat"), "old contents");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        ++entries;
    }
    // Only movie.dat may remain, so any temporary file from the failed write must have been
    // removed.
    EXPECT_EQ(entries, 1) << "the temporary file stayed behind";
}

TEST_F(FileServiceTest, ServesTheGameClientFromCacheAndContentServer) {
    TempFolder cache;
    TempFolder content;
    testing::ContentServer contentServer(content.Path());
    const std::string cachedPlain(4000, 'c');
    std::string cachedFile = cachedPlain;
    // The cache holds head-scrambled bytes while the dictionary CRC is of the plain ones, so the
    // client must receive the unscrambled file.
    cache::ScrambleHead(cachedFile.data(), cachedFile.size());
    WriteFile(cache / "ui/cached.swf", cachedFile);
    WriteFile(content / "ui/remote.swf", std::string(3000, 'r'));
    std::string dictionary;
    AppendDictionaryRecord(dictionary, "ui/cached.swf", Crc32Of(cachedPlain.data(), 4000));
    AppendDictionaryRecord(dictionary, "ui/remote.swf",
                           Crc32Of(std::string(3000, 'r').data(), 3000));
    WriteFile(cache / "hashdict.txt", dictionary);

    CFileService::SetHashedSuffixes(DefaultHashedSuffixes);
    ASSERT_EQ(CFileService::StartServer(0), 0);
    ASSERT_NE(http::CCurlHttpClient::Instance(), nullptr);
    // The shared HTTP client is started before processing begins, since remote fetches go through
    // it.
    ASSERT_TRUE(http::CCurlHttpClient::Instance()->Start());
    ASSERT_TRUE(CFileService::StartProcessing());
    ASSERT_TRUE(CFileService::LoadHashDictionary(Wide(cache / "hashdict.txt").c_str()));
    CFileService::SetLocalAddress(cache.WideFolder().c_str());
    CFileService::SetResourceAddress(contentServer.BaseUrl().c_str());

    gameclient::GameClient policy;
    ASSERT_TRUE(policy.Connect(CFileService::ListeningPort()));
    // The policy exchange uses its own connection, separate from the file client.
    EXPECT_TRUE(policy.ExchangePolicy());

    gameclient::GameClient client;
    ASSERT_TRUE(client.Connect(CFileService::ListeningPort()));
    ASSERT_TRUE(client.Handshake());
    auto cached = client.GetFile("ui/cached.swf");
    ASSERT_TRUE(cached.has_value());
    EXPECT_TRUE(cached->content == cachedPlain);
    auto remote = client.GetFile("ui/remote.swf");
    ASSERT_TRUE(remote.has_value());
    EXPECT_EQ(remote->status, 0);
    EXPECT_TRUE(remote->content == std::string(3000, 'r'));
    // Only the remote file reached the content server; the cached one came from disk.
    EXPECT_EQ(contentServer.RequestedPaths(), std::vector<std::string>{"/ui/remote.swf"});

    CFileService::Shutdown();
    http::CCurlHttpClient::Shutdown();
    // Shutdown must leave the dictionary singleton empty.
    EXPECT_EQ(HashDictionary::Instance().Count(), 0u);
    HashDictionary::Release();
}

TEST_F(FileServiceTest, LoadingTheDictionaryAgainDropsTheVerifiedFileMemo) {
    TempFolder cache;
    std::string dictionary;
    for (const char* name : {"one.swf", "two.swf"}) {
        const std::string plain(5000, name[0]);
        std::string stored = plain;
        cache::ScrambleHead(stored.data(), stored.size());
        WriteFile(cache / name, stored);
        AppendDictionaryRecord(dictionary, name, Crc32Of(plain.data(), plain.size()));
    }
    WriteFile(cache / "hashdict.txt", dictionary);
    CFileService::SetHashedSuffixes(DefaultHashedSuffixes);
    ASSERT_EQ(CFileService::StartServer(0), 0);
    // Files written moments ago are not trusted by the memo; an hour later they are.
    CFileService::Server()->FileMemo().SetWallClock(
        [] { return SystemWallClock()() + int64_t{3600} * 1000000000; });
    ASSERT_TRUE(CFileService::LoadHashDictionary(Wide(cache / "hashdict.txt").c_str()));
    CFileService::SetLocalAddress(cache.WideFolder().c_str());
    ASSERT_TRUE(CFileService::StartProcessing());

    gameclient::GameClient client;
    ASSERT_TRUE(client.Connect(CFileService::ListeningPort()));
    ASSERT_TRUE(client.Handshake());
    ASSERT_TRUE(client.GetFile("one.swf").has_value());
    // One fetch leaves exactly one file in the memo.
    EXPECT_EQ(CFileService::Server()->KnownFileCount(), 1u);

    ASSERT_TRUE(CFileService::LoadHashDictionary(Wide(cache / "hashdict.txt").c_str()));
    auto two = client.GetFile("two.swf");
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(two->status, 0);
    // Still 1 rather than 2: the reload dropped one.swf, and only two.swf is remembered now.
    EXPECT_EQ(CFileService::Server()->KnownFileCount(), 1u);
}

}  // namespace
}  // namespace service

/*
 * End-to-end tests of the session server through a real client over loopback. Each test places
 * files either scrambled in the cache folder or plain in the content server's folder, adds a
 * dictionary record for each name, then checks what the client receives, which paths the content
 * server was asked for and what ends up in the cache. The cache holds bytes with ScrambleHead
 * applied while replies carry the plain bytes. Cache writes may land after the reply, so the tests
 * poll for them with Eventually.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "SessionServerFixture.h"
#include "cache/ScrambleHead.h"
#include "hashdict/FileHash.h"
#include "support/Log.h"
#include "testing/LogRecorder.h"

namespace service {
namespace {

using testing::Eventually;
using testing::ReadFile;
using testing::WriteFile;

// Repeatable filler: byte i is (i*31 + seed) mod 253, so seed 1 gives 1, 32, 63, and so on;
// different seeds give different contents of the same length.
std::string Bytes(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) % 253);
    }
    return bytes;
}

// Takes its argument by value and scrambles that copy in place, giving the bytes as the cache
// stores them.
std::string Scrambled(std::string bytes) {
    cache::ScrambleHead(bytes.data(), bytes.size());
    return bytes;
}

// CRC-32 of the plain bytes, in the signed form the dictionary records take.
int32_t Crc(const std::string& bytes) {
    return Crc32Of(bytes.data(), bytes.size());
}

using SessionServerTest = testing::SessionServerFixture<>;

TEST_F(SessionServerTest, CacheHitIsAnsweredWithThePlainBytesAndNoFetch) {
    const std::string movie = Bytes(5000, 1);
    const std::string picture = Bytes(300, 2);
    WriteFile(m_cache / "ui/main.swf", Scrambled(movie));
    WriteFile(m_cache / "img/logo.png", Scrambled(picture));
    // The .swf entry is recorded by CRC while the .png entry below is recorded by its plain size;
    // both must pass as hits.
    ExpectInDictionary("ui/main.swf", Crc(movie));
    ExpectInDictionary("img/logo.png", static_cast<int32_t>(picture.size()));

    auto client = ConnectedClient();
    for (const auto& [name, plain] : {std::pair{"ui/main.swf", movie}, {"img/logo.png", picture}}) {
        auto reply = client->GetFile(name);
        ASSERT_TRUE(reply.has_value()) << name;
        EXPECT_EQ(reply->status, 0) << name;
        EXPECT_EQ(reply->size, static_cast<int32_t>(plain.size())) << name;
        EXPECT_TRUE(reply->content == plain) << name;
    }
    // An empty request list shows neither file was fetched.
    EXPECT_TRUE(m_content.RequestedPaths().empty());
}

TEST_F(SessionServerTest, MissIsFetchedCachedScrambledAndThenServedFromTheCache) {
    const std::string level = Bytes(70000, 3);
    WriteFile(m_contentFolder / "data/level1.dat", level);
    ExpectInDictionary("data/level1.dat", Crc(level));

    auto client = ConnectedClient();
    auto fetched = client->GetFile("data/level1.dat");
    ASSERT_TRUE(fetched.has_value());
    EXPECT_EQ(fetched->status, 0);
    EXPECT_TRUE(fetched->content == level);
    // The content server sees the name under its root with a leading '/'.
    EXPECT_EQ(m_content.RequestedPaths(), std::vector<std::string>{"/data/level1.dat"});

    const std::filesystem::path cached = m_cache / "data/level1.dat";
    // The cached copy can be written after the reply, so poll until the file holds exactly the
    // scrambled bytes.
    ASSERT_TRUE(Eventually([&] { return ReadFile(cached) == Scrambled(level); }));

    auto hit = client->GetFile("data/level1.dat");
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->status, 0);
    EXPECT_TRUE(hit->content == level);
    // Still one request: the second answer came from the cache.
    EXPECT_EQ(m_content.RequestedPaths().size(), 1u);
}

TEST_F(SessionServerTest, DamagedCacheFileIsFetchedAgainAndRewritten) {
    const std::string movie = Bytes(2000, 4);
    std::string damaged = Scrambled(movie);
    // Flipping one bit at offset 1500 keeps the size but breaks the CRC, so the cached file must
    // be rejected, fetched again and overwritten.
    damaged[1500] ^= 0x20;
    WriteFile(m_cache / "game.swf", damaged);
    WriteFile(m_contentFolder / "game.swf", movie);
    ExpectInDictionary("game.swf", Crc(movie));

    auto client = ConnectedClient();
    auto reply = client->GetFile("game.swf");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 0);
    EXPECT_TRUE(reply->content == movie);
    EXPECT_EQ(m_content.RequestedPaths().size(), 1u);
    EXPECT_TRUE(Eventually([&] { return ReadFile(m_cache / "game.swf") == Scrambled(movie); }));
}

TEST_F(SessionServerTest, FifoInTheCacheIsFetchedInsteadOfBlockingTheServer) {
    const std::string movie = Bytes(700, 9);
    // Opening a FIFO for reading waits for a writer that never comes; the test passes only if the
    // server fetches the file instead of reading the pipe.
    ASSERT_EQ(::mkfifo((m_cache / "pipe.swf").c_str(), 0600), 0);
    WriteFile(m_contentFolder / "pipe.swf", movie);
    ExpectInDictionary("pipe.swf", Crc(movie));

    auto client = ConnectedClient();
    auto reply = client->GetFile("pipe.swf");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 0);
    EXPECT_TRUE(reply->content == movie);
}

TEST_F(SessionServerTest, FailedFetchAnswersStatusOneWithTheAddress) {
    auto client = ConnectedClient();
    auto reply = client->GetFile("missing/thing.png");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 1);
    // The failed address is the base URL followed by the name exactly as requested.
    EXPECT_EQ(reply->failedAddress, m_content.BaseUrl() + "missing/thing.png");
    // The error page arrived but is not sent; its size is.
    EXPECT_EQ(reply->size, static_cast<int32_t>(std::string("not here").size()));
    // A failed fetch leaves nothing in the cache.
    EXPECT_FALSE(std::filesystem::exists(m_cache / "missing/thing.png"));
}

TEST_F(SessionServerTest, NamesLeavingTheCacheAreRefusedWithoutReadingOrFetching) {
    // A real file in the cache folder's parent, so a name that escaped the cache would find
    // something to read.
    WriteFile(m_cache.Path().parent_path() / "outside.swf", "secret");
    const std::string names[] = {
        "../outside.swf",
        "ui/../../outside.swf",
        "..\\outside.swf",
        "ui\\..\\..\\outside.swf",
        "/etc/hostname",
        "\\etc\\hostname",
        "C:/outside.swf",
        "..",
        std::string("ui/a.swf\0/../../outside.swf", 27),
    };
    auto client = ConnectedClient();
    for (const std::string& name : names) {
        auto reply = client->GetFile(name);
        ASSERT_TRUE(reply.has_value()) << name;
        EXPECT_EQ(reply->status, 1) << name;
        // A refused name reports size 0, unlike a failed fetch, and still echoes base URL plus
        // name.
        EXPECT_EQ(reply->size, 0) << name;
        EXPECT_EQ(reply->failedAddress, m_content.BaseUrl() + name) << name;
    }
    // None of the refused names reached the content server.
    EXPECT_TRUE(m_content.RequestedPaths().empty());
    // The file lies outside the cache folder, so it is removed here.
    std::filesystem::remove(m_cache.Path().parent_path() / "outside.swf");
}

TEST_F(SessionServerTest, NamesWithDotsInsideTheCacheAreServed) {
    const std::string picture = Bytes(100, 5);
    // Dots inside a component, as in "..hidden" or "a..b", are not a parent step and must not
    // cause a refusal.
    WriteFile(m_cache / "ui/..hidden/a..b.png", Scrambled(picture));
    ExpectInDictionary("ui/..hidden/a..b.png", static_cast<int32_t>(picture.size()));
    auto client = ConnectedClient();
    auto reply = client->GetFile("ui/..hidden/a..b.png");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 0);
    EXPECT_TRUE(reply->content == picture);
}

TEST_F(SessionServerTest, SetAddressesInsideTheCacheRedirectsFetchesAndStorage) {
    testsupport::LogRecorder log;
    const std::string sprite = Bytes(600, 6);
    WriteFile(m_contentFolder / "mirror/sprite.swf", sprite);
    ExpectInDictionary("sprite.swf", Crc(sprite));

    auto client = ConnectedClient();
    // The "sub" folder does not exist yet; the fetch below has to store into it.
    std::string sub = (m_cache / "sub").string();
    // A resource address without its closing '/' gets one.
    ASSERT_TRUE(client->SetAddresses(sub, m_content.BaseUrl() + "mirror"));
    auto reply = client->GetFile("sprite.swf");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 0);
    EXPECT_TRUE(reply->content == sprite);
    // The fetch goes to the new resource address with the '/' added before the name.
    EXPECT_EQ(m_content.RequestedPaths(), std::vector<std::string>{"/mirror/sprite.swf"});
    EXPECT_TRUE(
        Eventually([&] { return ReadFile(m_cache / "sub/sprite.swf") == Scrambled(sprite); }));
    // Log lines are matched by prefix; the local address line must carry the exact folder that was
    // set.
    EXPECT_TRUE(log.HasPrefix(hoplib::LogLevelProgress,
                              L"本地地址设置为" + hoplib::string::Utf8ToWide(sub)));
    EXPECT_TRUE(log.HasPrefix(hoplib::LogLevelProgress, L"资源地址设置为"));
}

TEST_F(SessionServerTest, SetAddressesOutsideTheCacheIsRefusedAndKeepsBothAddresses) {
    testsupport::LogRecorder log;
    const std::string cache = m_cache.Path().string();
    // Root, the cache's parent, climbs out with '/' or '\\', a sibling sharing the cache path as a
    // prefix, a relative path and an overlong path.
    const std::string refused[] = {
        "/",
        cache + "/..",
        cache + "/../elsewhere",
        cache + "/sub\\..\\..\\elsewhere",
        cache + "-sibling",
        "relative/folder",
        cache + "/" + std::string(130, 'x'),  // more than 128 UTF-16 units
    };
    const std::string sprite = Bytes(64, 7);
    WriteFile(m_contentFolder / "sprite.swf", sprite);
    ExpectInDictionary("sprite.swf", Crc(sprite));

    auto client = ConnectedClient();
    for (const std::string& local : refused) {
        // This checks only the client call; the refusal shows in the log and in where the fetch
        // goes, since port 1 would fail any fetch sent there.
        ASSERT_TRUE(client->SetAddresses(local, "http://127.0.0.1:1/elsewhere/"));
    }
    auto reply = client->GetFile("sprite.swf");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 0);
    // The fetch still goes to the fixture's content server root, so neither address changed.
    EXPECT_EQ(m_content.RequestedPaths(), std::vector<std::string>{"/sprite.swf"});
    EXPECT_TRUE(Eventually([&] { return ReadFile(m_cache / "sprite.swf") == Scrambled(sprite); }));
    size_t errors = 0;
    for (const testsupport::LogLine& line : log.Lines()) {
        errors += line.text == L"地址设置error" ? 1 : 0;
    }
    // Exactly one error line per refused pair.
    EXPECT_EQ(errors, std::size(refused));
    EXPECT_FALSE(log.HasPrefix(hoplib::LogLevelProgress, L"本地地址设置为"));
    EXPECT_FALSE(log.HasPrefix(hoplib::LogLevelProgress, L"资源地址设置为"));
}

TEST_F(SessionServerTest, EmptyLocalAddressIsRefusedButTheResourceAddressApplies) {
    testsupport::LogRecorder log;
    const std::string sprite = Bytes(300, 8);
    WriteFile(m_contentFolder / "mirror/sprite.swf", sprite);
    ExpectInDictionary("sprite.swf", Crc(sprite));

    auto client = ConnectedClient();
    // An empty local address is refused on its own while the resource address in the same call is
    // applied.
    ASSERT_TRUE(client->SetAddresses("", m_content.BaseUrl() + "mirror/"));
    auto reply = client->GetFile("sprite.swf");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 0);
    EXPECT_EQ(m_content.RequestedPaths(), std::vector<std::string>{"/mirror/sprite.swf"});
    // Still cached in the server's folder.
    EXPECT_TRUE(Eventually([&] { return ReadFile(m_cache / "sprite.swf") == Scrambled(sprite); }));
    EXPECT_TRUE(log.HasPrefix(hoplib::LogLevelProgress, L"地址设置error"));
    EXPECT_FALSE(log.HasPrefix(hoplib::LogLevelProgress, L"本地地址设置为"));
    EXPECT_TRUE(log.HasPrefix(hoplib::LogLevelProgress, L"资源地址设置为"));
}

TEST_F(SessionServerTest, FetchOutlivingItsConnectionIsCachedWithoutAReply) {
    testsupport::LogRecorder log;
    const std::string late = Bytes(3000, 9);
    WriteFile(m_contentFolder / "late.swf", late);
    WriteFile(m_cache / "probe.png", "p");
    ExpectInDictionary("late.swf", Crc(late));
    ExpectInDictionary("probe.png", 1);

    // With the content server held, the fetch for late.swf stays outstanding when its connection
    // closes.
    m_content.Hold();
    auto leaving = ConnectedClient();
    ASSERT_TRUE(leaving->RequestFile(1, 2, 3, "late", "late.swf"));
    // Wait until the request reached the content server, so the fetch is in flight before the
    // close.
    ASSERT_TRUE(Eventually([&] { return m_content.RequestedPaths().size() == 1; }));
    leaving->Close();
    // Requests on another connection pass only after a poll that also saw the close.
    auto probe = ConnectedClient();
    // The second round trip ensures a full pass after the one that saw the close has run before
    // the fetch is released.
    for (int round = 0; round < 2; ++round) {
        auto reply = probe->GetFile("probe.png");
        ASSERT_TRUE(reply.has_value());
        ASSERT_EQ(reply->status, 0);
    }
    m_content.Release();

    // The cache writer stores a body only after its completion has been delivered.
    EXPECT_TRUE(Eventually([&] { return ReadFile(m_cache / "late.swf") == Scrambled(late); }));
    // No line with this prefix may be logged after the requesting connection is gone.
    EXPECT_FALSE(log.HasPrefix(hoplib::LogLevelProgress, L"get file from remote"));
}

TEST_F(SessionServerTest, RepliesLargerThanTheSocketBufferArriveWholeAndInOrder) {
    // 3*1024*1024 + 17 = 3145745 bytes per reply, sent twice.
    const std::string big = Bytes(3 * 1024 * 1024 + 17, 8);
    WriteFile(m_cache / "big.zip", Scrambled(big));
    ExpectInDictionary("big.zip", Crc(big));

    auto client = ConnectedClient();
    // Both replies queue up behind a socket buffer the client does not drain yet.
    ASSERT_TRUE(client->RequestFile(1, 2, 3, "first", "big.zip"));
    ASSERT_TRUE(client->RequestFile(4, 5, 6, "second", "big.zip"));
    auto first = client->ReceiveFileReply();
    auto second = client->ReceiveFileReply();
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    // Tags show both replies came back in request order.
    EXPECT_EQ(first->tag, "first");
    EXPECT_EQ(second->tag, "second");
    EXPECT_TRUE(first->content == big);
    EXPECT_TRUE(second->content == big);
}

}  // namespace
}  // namespace service

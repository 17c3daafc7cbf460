// The content server failing in every way a real one does: the game gets status 1 with the
// address, never wrong bytes; nothing lands in the cache; the next request is fetched again.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Eventually.h"
#include "FaultContentServer.h"
#include "FaultTestFiles.h"
#include "GameClient.h"
#include "hashdict/FileHash.h"
#include "hashdict/HashDictionary.h"
#include "hashdict/HashedSuffixes.h"
#include "http/CCurlHttpClient.h"
#include "service/SessionServer.h"
#include "testing/TempFolder.h"

namespace service::testing {
namespace {

// One second for each time-out; the slow answer below waits four times as long.
constexpr int ShortTimeoutS = 1;

class FaultInjectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetHashedSuffixes(DefaultHashedSuffixes);
        ASSERT_NE(m_content.Port(), 0);
        m_http =
            http::CCurlHttpClient::Create({ShortTimeoutS, ShortTimeoutS, ShortTimeoutS * 1000});
        ASSERT_NE(m_http, nullptr);
        ASSERT_TRUE(m_http->Start());
        m_server = std::make_unique<CSessionServer>();
        // The session server only gets a raw pointer, so m_http must outlive it; TearDown respects
        // that order.
        m_server->SetHttpClient(m_http.get());
        m_server->SetListenHost(L"127.0.0.1");
        m_server->SetPort(0);
        m_server->SetLocalAddress(m_cache.WideFolder().c_str());
        m_server->SetResourceAddress(m_content.BaseUrl().c_str());
        ASSERT_TRUE(m_server->Start());
        ASSERT_TRUE(m_server->StartDataThread());
        m_client = std::make_unique<gameclient::GameClient>();
        // BoundPort is valid only after Start, because the server was asked for port 0.
        ASSERT_TRUE(m_client->Connect(m_server->BoundPort()));
        ASSERT_TRUE(m_client->Handshake());
    }

    void TearDown() override {
        // Destroyed in reverse order of creation: client, then session server, then the HTTP
        // client the server points to.
        m_client.reset();
        m_server.reset();
        m_http.reset();
        HashDictionary::Release();
        ReleaseHashedSuffixes();
    }

    // A file the content server serves correctly, known to the dictionary.
    std::string PutGood(const std::string& name, size_t size) {
        // The seed is the name length, so files whose names differ in length get different bytes.
        std::string bytes = PatternBytes(size, static_cast<int>(name.size()));
        m_content.Put(name, bytes);
        std::string record;
        // The CRC of the exact bytes is added to the dictionary singleton, so a correct answer
        // verifies. TearDown releases the singleton.
        AppendDictionaryRecord(record, name, Crc32Of(bytes.data(), bytes.size()));
        HashDictionary::Instance().AddRecords(reinterpret_cast<const unsigned char*>(record.data()),
                                              record.size());
        return bytes;
    }

    // Once a good file fetched after the failures has been cached, the cache writer has seen
    // everything before it; then the cache must hold that file and nothing else.
    void ExpectCacheHoldsOnlyAControlFile() {
        // Works because the cache writer handles files in order. It is used after the failures to
        // show that none of them left anything behind.
        std::string control = PutGood("ok/control.swf", 3000);
        auto reply = m_client->GetFile("ok/control.swf");
        ASSERT_TRUE(reply.has_value());
        ASSERT_EQ(reply->status, 0);
        // The control file lands by rename once its temporary file is written.
        const std::vector<std::string> onlyControl{"ok/control.swf"};
        // An exact match: a leftover temporary file or a failed download anywhere below the cache
        // makes the list differ.
        EXPECT_TRUE(Eventually([&] { return FilesBelow(m_cache.Path()) == onlyControl; }))
            << "cache holds something else than the control file";
    }

    // The request count must equal the attempt number. That proves the second failure went to the
    // server again instead of being answered from a remembered failure.
    void ExpectFailedTwice(const std::string& name, int32_t bodySize) {
        for (int attempt = 1; attempt <= 2; ++attempt) {
            auto reply = m_client->GetFile(name);
            ASSERT_TRUE(reply.has_value()) << name;
            EXPECT_EQ(reply->status, 1) << name;
            // The reported size is the body the server sent, the error page, even though no
            // content reaches the game.
            EXPECT_EQ(reply->size, bodySize) << name;
            EXPECT_TRUE(reply->content.empty()) << name;
            EXPECT_EQ(reply->failedAddress, m_content.BaseUrl() + name) << name;
            EXPECT_EQ(m_content.Requests(name), attempt) << name;
        }
    }

    TempFolder m_cache;
    FaultContentServer m_content;
    std::unique_ptr<http::CCurlHttpClient> m_http;
    std::unique_ptr<CSessionServer> m_server;
    std::unique_ptr<gameclient::GameClient> m_client;
};

TEST_F(FaultInjectionTest, ErrorStatusesAreFailuresAndTheErrorPageIsNeverCached) {
    // The reply size must match the length of the error page body.
    const auto pageSize = static_cast<int32_t>(std::string(FaultContentServer::ErrorPage).size());
    // The dictionary knows these names, so the failure can only come from the server's status.
    PutGood("404/missing.swf", 100);
    PutGood("500/broken.swf", 100);
    ExpectFailedTwice("404/missing.swf", pageSize);
    ExpectFailedTwice("500/broken.swf", pageSize);
    ExpectCacheHoldsOnlyAControlFile();
}

TEST_F(FaultInjectionTest, BodyCutShortIsAFailureAndIsNotCached) {
    const std::string name = "short/level.swf";
    // 200000 bytes announced; the server delivers only 100000 before closing.
    const std::string bytes = PutGood(name, 200000);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        auto reply = m_client->GetFile(name);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->status, 1);
        EXPECT_TRUE(reply->content.empty());
        EXPECT_EQ(reply->failedAddress, m_content.BaseUrl() + name);
        EXPECT_EQ(m_content.Requests(name), attempt);
    }
    ExpectCacheHoldsOnlyAControlFile();
}

TEST_F(FaultInjectionTest, AnswerSlowerThanTheTimeOutFailsWhileOthersAreServed) {
    // 4000 ms, well past the one-second time-out.
    m_content.SetSlowDelayMs(ShortTimeoutS * 1000 * 4);
    PutGood("slow/late.swf", 5000);
    const std::string quick = PutGood("ok/quick.swf", 5000);
    // Sends the request without waiting; the reply is collected later by ReceiveFileReply and
    // matched by its tag "late".
    ASSERT_TRUE(m_client->RequestFile(1, 2, 3, "late", "slow/late.swf"));
    // The slow transfer holds one of the client's transfers, not the server.
    auto other = std::make_unique<gameclient::GameClient>();
    ASSERT_TRUE(other->Connect(m_server->BoundPort()));
    ASSERT_TRUE(other->Handshake());
    auto served = other->GetFile("ok/quick.swf");
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->status, 0);
    EXPECT_TRUE(served->content == quick);

    auto late = m_client->ReceiveFileReply();
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->tag, "late");
    EXPECT_EQ(late->status, 1);
    EXPECT_EQ(late->failedAddress, m_content.BaseUrl() + "slow/late.swf");
    const std::vector<std::string> onlyQuick{"ok/quick.swf"};
    // Only the quick file may reach the cache; the timed-out transfer leaves nothing.
    EXPECT_TRUE(Eventually([&] { return FilesBelow(m_cache.Path()) == onlyQuick; }));
}

TEST_F(FaultInjectionTest, RefusedConnectionIsAFailureWithTheAddress) {
    const std::string refusing = RefusingBaseUrl();
    // The address is changed on the running server, and a fresh client is connected afterwards.
    m_server->SetResourceAddress(refusing.c_str());
    auto client = std::make_unique<gameclient::GameClient>();
    ASSERT_TRUE(client->Connect(m_server->BoundPort()));
    ASSERT_TRUE(client->Handshake());
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto reply = client->GetFile("ok/any.swf");
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->status, 1);
        // Size 0 because no body ever arrived from the refused connection.
        EXPECT_EQ(reply->size, 0);
        EXPECT_EQ(reply->failedAddress, refusing + "ok/any.swf");
    }
    // Nothing was fetched, so the cache stays empty; no control file is used here.
    EXPECT_TRUE(FilesBelow(m_cache.Path()).empty());
}

}  // namespace
}  // namespace service::testing

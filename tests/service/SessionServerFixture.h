/*
 * Builds a fresh session server for each test around a temporary cache folder and a local content
 * server. SetUp installs the default hashed suffixes, starts a curl HTTP client, creates the
 * server, lets a subclass adjust it through ConfigureServer, then sets its addresses, starts the
 * listener and its data thread on port 0 and records the port actually bound. TearDown destroys
 * the server before the HTTP client it was handed, then releases the hash dictionary and suffix
 * table the tests filled. Tests open clients with ConnectedClient and seed expected values with
 * ExpectInDictionary.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "ContentServer.h"
#include "Eventually.h"
#include "GameClient.h"
#include "hashdict/HashDictionary.h"
#include "hashdict/HashedSuffixes.h"
#include "http/CCurlHttpClient.h"
#include "service/SessionServer.h"
#include "testing/TempFolder.h"

namespace service::testing {

// A session server serving a temporary cache folder on an ephemeral loopback port, with a real
// HTTP client fetching from a local content server.
template <typename Server = CSessionServer>
class SessionServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetHashedSuffixes(DefaultHashedSuffixes);
        // The content server must already be listening, since its base URL becomes the server's
        // resource address further down.
        ASSERT_NE(m_content.Port(), 0);
        m_http = http::CCurlHttpClient::Create();
        ASSERT_NE(m_http, nullptr);
        ASSERT_TRUE(m_http->Start());
        m_server = std::make_unique<Server>();
        // Runs before any setter and before Start, so a subclass hook such as a tick source is in
        // place before the data thread can use it.
        ConfigureServer(*m_server);
        m_server->SetHttpClient(m_http.get());
        m_server->SetListenHost(L"127.0.0.1");
        m_server->SetServiceName(L"FileSrv");
        // Port 0 lets the system choose a free port; BoundPort after Start reports which one was
        // taken.
        m_server->SetPort(0);
        m_server->SetLocalAddress(m_cache.WideFolder().c_str());
        m_server->SetResourceAddress(m_content.BaseUrl().c_str());
        ASSERT_TRUE(m_server->Start());
        ASSERT_TRUE(m_server->StartDataThread());
        m_port = m_server->BoundPort();
        ASSERT_NE(m_port, 0);
    }

    void TearDown() override {
        // The server holds only the raw pointer from m_http.get(), so it is destroyed first; the
        // other order would leave it pointing at a freed client while its threads stop.
        m_server.reset();
        m_http.reset();
        HashDictionary::Release();
        ReleaseHashedSuffixes();
    }

    virtual void ConfigureServer(Server& /*server*/) {}

    std::unique_ptr<gameclient::GameClient> ConnectedClient() {
        auto client = std::make_unique<gameclient::GameClient>();
        // EXPECT rather than ASSERT, because ASSERT cannot return early from a function that
        // returns a value; a failed connect still yields a client and is reported.
        EXPECT_TRUE(client->Connect(m_port));
        EXPECT_TRUE(client->Handshake());
        return client;
    }

    void ExpectInDictionary(const std::string& name, int32_t value) {
        std::string record;
        // Builds one record in the format the dictionary loads, so the server judges the named
        // file against this value.
        AppendDictionaryRecord(record, name, value);
        HashDictionary::Instance().AddRecords(reinterpret_cast<const unsigned char*>(record.data()),
                                              record.size());
    }

    TempFolder m_cache;
    TempFolder m_contentFolder;
    // Members are built in declaration order, so m_contentFolder exists before the content server
    // is given its path.
    ContentServer m_content{m_contentFolder.Path()};
    std::unique_ptr<http::CCurlHttpClient> m_http;
    std::unique_ptr<Server> m_server;
    int m_port = 0;
};

}  // namespace service::testing

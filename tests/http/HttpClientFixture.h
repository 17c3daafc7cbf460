#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ResponseCollector.h"
#include "TestHttpServer.h"
#include "http/CCurlHttpClient.h"

// A started client, a collector of its responses, and a test server.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.Running());
        m_client = http::CCurlHttpClient::Create(Timeouts());
        ASSERT_NE(m_client, nullptr);
        ASSERT_TRUE(m_client->Start());
    }

    virtual http::CurlHttpTimeouts Timeouts() const { return {}; }

    void Submit(std::unique_ptr<http::CCurlHttpRequest> request) {
        ASSERT_EQ(m_client->Submit(request), 0);
        EXPECT_EQ(request, nullptr);
    }

    // The client goes first, so no completion reaches a destroyed collector.
    TestHttpServer m_server;
    ResponseCollector m_collector;
    std::unique_ptr<http::CCurlHttpClient> m_client;
};

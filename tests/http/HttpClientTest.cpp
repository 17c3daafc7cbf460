#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <sstream>

#include "HttpClientFixture.h"
#include "http/CurlTrace.h"
#include "support/Log.h"
#include "testing/LogRecorder.h"

namespace {

using http::CCurlHttpClient;
using http::CCurlHttpRequest;

struct HeldEvent {
    int id = -1;
    int concurrent = -1;
};

HeldEvent ParseHeld(const std::string& line) {
    HeldEvent event;
    std::istringstream words(line);
    std::string word;
    words >> word >> event.id >> event.concurrent;
    return word == "held" ? event : HeldEvent{};
}

TEST_F(HttpClientTest, TwelveRequestsRunTenAtOnceAndTheRestInSubmissionOrder) {
    for (int id = 0; id < 12; ++id) {
        Submit(m_collector.Get(m_server.Url("/hold/" + std::to_string(id)), id));
    }
    std::set<int> firstStarted;
    for (int i = 0; i < 10; ++i) {
        HeldEvent held = ParseHeld(m_server.NextEvent());
        EXPECT_LE(held.concurrent, 10);
        firstStarted.insert(held.id);
    }
    EXPECT_EQ(firstStarted, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // Each answered request frees one handle, which takes the oldest waiting request.
    for (int waiting : {10, 11}) {
        m_server.Send("release 1");
        HeldEvent held = ParseHeld(m_server.NextEvent());
        EXPECT_EQ(held.id, waiting);
        EXPECT_LE(held.concurrent, 10);
    }
    m_server.Send("release all");
    ASSERT_TRUE(m_collector.RunUntil(12));
    for (const DeliveredResponse& response : m_collector.Delivered()) {
        EXPECT_TRUE(response.success);
        EXPECT_EQ(response.body, "released " + std::to_string(response.requestId));
    }
}

struct OutcomeCase {
    std::string path;
    bool success;
    int status;
    std::string body;
    bool hasErrorText;
};

TEST_F(HttpClientTest, DeliversOutcomeStatusBodyAndErrorText) {
    const std::vector<OutcomeCase> cases = {
        {"/bytes/70000", true, 200, PatternBytes(70000), false},
        {"/status/404", false, 404, "error page 404", false},
        {"/status/500", false, 500, "error page 500", false},
        {"/redirect/bytes/300", true, 200, PatternBytes(300), false},
        {"/redirect/status/404", false, 404, "error page 404", false},
        {"/drop", false, 0, "", true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Submit(m_collector.Get(m_server.Url(cases[i].path), static_cast<int>(i)));
    }
    ASSERT_TRUE(m_collector.RunUntil(cases.size()));
    auto delivered = m_collector.Delivered();
    ASSERT_EQ(delivered.size(), cases.size());
    for (const DeliveredResponse& response : delivered) {
        const OutcomeCase& expected = cases.at(static_cast<size_t>(response.requestId));
        SCOPED_TRACE(expected.path);
        EXPECT_EQ(response.success, expected.success);
        EXPECT_EQ(response.status, expected.status);
        EXPECT_EQ(response.body, expected.body);
        EXPECT_EQ(!response.errorText.empty(), expected.hasErrorText) << response.errorText;
    }
}

TEST_F(HttpClientTest, LargeBodiesStayIntactWhenTheirStorageIsReused) {
    const std::vector<size_t> sizes = {300000, 100000, 200000, 300000};
    for (size_t i = 0; i < sizes.size(); ++i) {
        Submit(m_collector.Get(m_server.Url("/bytes/" + std::to_string(sizes[i]))));
        ASSERT_TRUE(m_collector.RunUntil(i + 1));
        EXPECT_EQ(m_collector.Delivered().at(i).body, PatternBytes(sizes[i]));
    }
}

TEST_F(HttpClientTest, RequestWithoutMethodFailsAtStart) {
    testsupport::LogRecorder log;
    auto request = m_collector.Get(m_server.Url("/bytes/10"), 7);
    request->m_method = http::HttpMethodNone;
    Submit(std::move(request));
    ASSERT_TRUE(m_collector.RunUntil(1));
    DeliveredResponse response = m_collector.Delivered().at(0);
    EXPECT_EQ(response.requestId, 7);
    EXPECT_FALSE(response.success);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.errorText.empty());
    EXPECT_TRUE(log.Contains(hoplib::LogLevelError,
                             L"fail " + std::wstring(response.url.begin(), response.url.end())));
}

TEST_F(HttpClientTest, SendsExtraHeaderLinesBeforeTheFixedOnes) {
    auto request = m_collector.Get(m_server.Url("/headers"));
    request->m_headers = {"X-First: one", "X-Second: two"};
    Submit(std::move(request));
    ASSERT_TRUE(m_collector.RunUntil(1));
    std::string body = m_collector.Delivered().at(0).body;
    size_t first = body.find("X-First: one\n");
    size_t second = body.find("X-Second: two\n");
    size_t connection = body.find("Connection: keep-alive\n");
    size_t keepAlive = body.find("Keep-alive: 300\n");
    ASSERT_NE(keepAlive, std::string::npos) << body;
    EXPECT_LT(first, second);
    EXPECT_LT(second, connection);
    EXPECT_LT(connection, keepAlive);
}

TEST_F(HttpClientTest, PostsTheBodyAndReportsProgress) {
    for (std::string sent : {std::string("form=1&name=x"), std::string()}) {
        SCOPED_TRACE(sent);
        ResponseCollector collector;
        std::atomic<int> progressCalls{0};
        auto request = collector.Get(m_server.Url("/echo"));
        request->m_method = http::HttpMethodPost;
        request->m_postBody.assign(sent.begin(), sent.end());
        request->m_progress = [&progressCalls](int64_t, int64_t, int64_t, int64_t) {
            ++progressCalls;
            return 0;
        };
        Submit(std::move(request));
        ASSERT_TRUE(collector.RunUntil(1));
        EXPECT_TRUE(collector.Delivered().at(0).success);
        EXPECT_EQ(collector.Delivered().at(0).body, sent);
        EXPECT_GT(progressCalls.load(), 0);
    }
}

TEST_F(HttpClientTest, EachCompletionRunsOnceOnTheThreadThatRunsItsDelivery) {
    constexpr int Count = 40;
    for (int id = 0; id < Count; ++id) {
        Submit(m_collector.Get(m_server.Url("/bytes/" + std::to_string(id)), id));
    }
    ASSERT_TRUE(m_collector.RunUntil(Count));
    std::map<int, int> deliveries;
    for (const DeliveredResponse& response : m_collector.Delivered()) {
        ++deliveries[response.requestId];
        EXPECT_EQ(response.body, PatternBytes(static_cast<size_t>(response.requestId)));
        EXPECT_EQ(response.thread, std::this_thread::get_id());
    }
    ASSERT_EQ(deliveries.size(), static_cast<size_t>(Count));
    for (const auto& [id, times] : deliveries) {
        EXPECT_EQ(times, 1) << "request " << id;
    }
}

TEST_F(HttpClientTest, WithoutADeliveryTheCompletionRunsOnTheTransferThread) {
    auto request = m_collector.Get(m_server.Url("/bytes/5"));
    request->m_delivery = nullptr;
    Submit(std::move(request));
    ASSERT_TRUE(m_collector.WaitFor(1));
    DeliveredResponse response = m_collector.Delivered().at(0);
    EXPECT_TRUE(response.success);
    EXPECT_NE(response.thread, std::this_thread::get_id());
}

TEST_F(HttpClientTest, TraceGoesToTheLogSinkNotStandardError) {
    testsupport::LogRecorder log;
    testing::internal::CaptureStderr();
    Submit(m_collector.Get(m_server.Url("/bytes/10")));
    bool delivered = m_collector.RunUntil(1);
    std::string stderrText = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(delivered);
    EXPECT_EQ(stderrText, "");
    EXPECT_TRUE(log.Contains(http::CurlTraceLogLevel, L"> GET /bytes/10 HTTP/1.1"));
    EXPECT_TRUE(log.Contains(http::CurlTraceLogLevel, L"< HTTP/1.1 200 OK"));
}

TEST_F(HttpClientTest, StopWithTransfersInFlightReturnsAndDropsThem) {
    for (int id = 0; id < 12; ++id) {
        Submit(m_collector.Get(m_server.Url("/hold/" + std::to_string(id)), id));
    }
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(ParseHeld(m_server.NextEvent()).id, -1);
    }
    m_client->Stop();
    m_collector.RunDelivered();
    EXPECT_TRUE(m_collector.Delivered().empty());
}

TEST_F(HttpClientTest, SubmitIsRefusedBeforeStartAndAfterStop) {
    auto idle = CCurlHttpClient::Create();
    ASSERT_NE(idle, nullptr);
    auto request = m_collector.Get(m_server.Url("/bytes/1"));
    EXPECT_EQ(idle->Submit(request), http::SubmitRefused);
    EXPECT_NE(request, nullptr);

    m_client->Stop();
    EXPECT_EQ(m_client->Submit(request), http::SubmitRefused);
    EXPECT_NE(request, nullptr);
    EXPECT_FALSE(m_client->Start());
}

class HttpClientTimeoutTest : public HttpClientTest {
protected:
    http::CurlHttpTimeouts Timeouts() const override { return {1, 1, 1000}; }
};

TEST_F(HttpClientTimeoutTest, TimeOutIsDeliveredAsFailed) {
    Submit(m_collector.Get(m_server.Url("/hold/never")));
    ASSERT_TRUE(m_collector.RunUntil(1));
    DeliveredResponse response = m_collector.Delivered().at(0);
    EXPECT_FALSE(response.success);
    EXPECT_EQ(response.status, 0);
    EXPECT_NE(response.errorText.find("timed out"), std::string::npos) << response.errorText;
}

TEST(HttpClientInstanceTest, ProcessWideClientLivesUntilShutdown) {
    CCurlHttpClient* client = CCurlHttpClient::Instance();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(CCurlHttpClient::Instance(), client);
    EXPECT_TRUE(client->Start());
    EXPECT_FALSE(client->Start());
    CCurlHttpClient::Shutdown();
    CCurlHttpClient::Shutdown();
}

}  // namespace

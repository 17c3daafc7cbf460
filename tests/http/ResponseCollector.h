#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "http/CCurlHttpClient.h"

// What a callback saw of one response.
struct DeliveredResponse {
    int requestId = 0;
    std::string url;
    bool success = false;
    int status = 0;
    std::string body;
    std::string errorText;
    std::thread::id thread;
};

// A completion target that records every delivery.
class ResponseCollector : public http::CCObject {
public:
    void OnResponse(const http::CCurlHttpResponse& response);

    // Binds a GET of url with the given id to this collector; nothing is saved unless asked.
    std::unique_ptr<http::CCurlHttpRequest> Get(const std::string& url, int requestId = 0);

    std::vector<DeliveredResponse> Delivered();

    // Dispatches on the calling thread, woken by the client's notifier, until count responses
    // arrived or a generous deadline passed.
    bool DispatchUntil(http::CCurlHttpClient& client, size_t count);

    // For use as the client's completion notifier.
    void Notify();

    // Waits (without dispatching) until count responses arrived.
    bool WaitFor(size_t count);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<DeliveredResponse> m_delivered;
    bool m_notified = false;
};

constexpr std::chrono::seconds GenerousWait{60};

// The body the test server sends for /bytes/N.
std::string PatternBytes(size_t size);

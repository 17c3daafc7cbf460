#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "http/CCurlHttpClient.h"
#include "http/DeliveryQueue.h"

// What a completion saw of one response.
struct DeliveredResponse {
    int requestId = 0;
    std::string url;
    bool success = false;
    int status = 0;
    std::string body;
    std::string errorText;
    std::thread::id thread;
};

// Records every response of the requests it made; their completions are delivered to its own
// queue, which the test's thread runs.
class ResponseCollector {
public:
    ResponseCollector();
    ~ResponseCollector();

    // A GET of url whose completion records the response under requestId.
    std::unique_ptr<http::CCurlHttpRequest> Get(const std::string& url, int requestId = 0);

    std::vector<DeliveredResponse> Delivered();

    // Runs the delivered completions on the calling thread until count responses were recorded
    // or a generous deadline passed.
    bool RunUntil(size_t count);

    // Runs what has been delivered so far.
    void RunDelivered() { m_queue->RunPending(); }

    // Waits (without running anything) until count responses were recorded: for completions
    // that run where they land.
    bool WaitFor(size_t count);

private:
    void Record(int requestId, const http::CCurlHttpResponse& response);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<DeliveredResponse> m_delivered;
    bool m_posted = false;
    std::shared_ptr<http::DeliveryQueue> m_queue;
};

constexpr std::chrono::seconds GenerousWait{60};

// The body the test server sends for /bytes/N.
std::string PatternBytes(size_t size);

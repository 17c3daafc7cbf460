#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace http {

class CCurlHttpResponse;

constexpr int HttpMethodGet = 0;
constexpr int HttpMethodPost = 1;
// A request left at this method fails when it is started.
constexpr int HttpMethodNone = 2;

// Reads the response; it may take the body, and must not keep the response.
using Completion = std::function<void(CCurlHttpResponse& response)>;

// Runs work on the thread that owns the request: the owner supplies it (a queue its thread
// drains, an event posted to its loop). The client calls it on its transfer thread, once per
// request; work that is dropped unrun deletes the response.
using Delivery = std::function<void(std::function<void()> work)>;

// Called on the transfer thread with the byte counts so far (totals 0 while unknown); a non-zero
// result aborts the transfer.
using ProgressFunction = std::function<int(int64_t downloadTotal, int64_t downloadNow,
                                           int64_t uploadTotal, int64_t uploadNow)>;

// One HTTP request. The client owns it from a successful Submit until it is deleted together with
// its response. What the caller needs to handle the answer rides in its own completion.
class CCurlHttpRequest {
public:
    virtual ~CCurlHttpRequest() = default;

    int m_method = HttpMethodNone;
    std::string m_url;
    std::vector<uint8_t> m_postBody;
    ProgressFunction m_progress;
    // Sent before the client's own header lines.
    std::vector<std::string> m_headers;
    // Called once with the response, through m_delivery; without one, on the transfer thread.
    Completion m_completion;
    Delivery m_delivery;
};

}  // namespace http

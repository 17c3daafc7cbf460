#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "http/CCurlHttpRequest.h"

namespace http {

// The outcome of one request; it owns the request, so both are always deleted together.
class CCurlHttpResponse {
public:
    explicit CCurlHttpResponse(std::unique_ptr<CCurlHttpRequest> request)
        : m_request(std::move(request)) {}
    virtual ~CCurlHttpResponse() = default;

    const CCurlHttpRequest& Request() const { return *m_request; }
    CCurlHttpRequest& Request() { return *m_request; }

    // True only when the transfer completed and the final status was 200, or 206 for a range.
    bool m_success = false;
    // Whatever body bytes arrived, also for a failed transfer (an error page, say).
    std::vector<uint8_t> m_body;
    // The final HTTP status; 0 when none was received.
    int m_status = 0;
    // libcurl's text for a failed transfer; empty when it has none (a 404, for example).
    std::string m_errorText;
    // The final answer's ETag, else its Last-Modified; empty when it had neither.
    std::string m_validator;

private:
    std::unique_ptr<CCurlHttpRequest> m_request;
};

}  // namespace http

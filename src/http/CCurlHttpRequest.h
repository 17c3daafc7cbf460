#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "http/CCObject.h"

namespace http {

class CCurlHttpResponse;

constexpr int HttpMethodGet = 0;
constexpr int HttpMethodPost = 1;
// A request left at this method fails when it is started.
constexpr int HttpMethodNone = 2;

// A member function of a CCObject-derived target; it reads the response and must not keep it.
using CompletionCallback = void (CCObject::*)(const CCurlHttpResponse& response);

// Called on the transfer thread with the byte counts so far (totals 0 while unknown); a non-zero
// result aborts the transfer.
using ProgressFunction = std::function<int(int64_t downloadTotal, int64_t downloadNow,
                                           int64_t uploadTotal, int64_t uploadNow)>;

// One HTTP request. The client owns it from a successful Submit until it is deleted together with
// its response. Id, tag and words are the caller's own; the client only carries them.
class CCurlHttpRequest {
public:
    virtual ~CCurlHttpRequest() = default;

    // Binds a member function of any CCObject-derived class as the completion callback.
    template <typename Target>
    void SetCallback(Target* target, void (Target::*callback)(const CCurlHttpResponse&)) {
        m_target = target;
        m_callback = static_cast<CompletionCallback>(callback);
    }

    // Deliver on the transfer thread instead of through DispatchCompleted.
    bool m_directCallback = false;
    // Write a successful body to m_localPath (first 256 bytes scrambled).
    bool m_save = true;
    int m_method = HttpMethodNone;
    std::string m_url;
    std::vector<uint8_t> m_postBody;
    ProgressFunction m_progress;
    // Sent before the client's own header lines.
    std::vector<std::string> m_headers;
    CCObject* m_target = nullptr;
    CompletionCallback m_callback = nullptr;
    std::wstring m_localPath;
    int m_requestId = 0;
    std::string m_tag;
    int m_word1 = 0;
    int m_word2 = 0;
    int m_word3 = 0;
};

}  // namespace http

/*
 * Gives libcurl's handles, URL objects, strings and header lists unique_ptr owners whose deleters
 * call the matching libcurl release function, and ties curl_global_init and curl_global_cleanup to
 * one object's lifetime.
 */
#pragma once

#include <curl/curl.h>

#include <memory>

namespace http {

struct CurlEasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlMultiCleanup {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct CurlShareCleanup {
    void operator()(CURLSH* handle) const { curl_share_cleanup(handle); }
};
struct CurlUrlCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextFree {
    void operator()(char* text) const { curl_free(text); }
};
struct CurlHeaderListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

using CurlEasyHandle = std::unique_ptr<CURL, CurlEasyCleanup>;
using CurlMultiHandle = std::unique_ptr<CURLM, CurlMultiCleanup>;
using CurlShareHandle = std::unique_ptr<CURLSH, CurlShareCleanup>;
using CurlHeaderList = std::unique_ptr<curl_slist, CurlHeaderListFree>;
using CurlUrl = std::unique_ptr<CURLU, CurlUrlCleanup>;
using CurlText = std::unique_ptr<char, CurlTextFree>;

// libcurl's global state, counted by libcurl itself, so every client may hold one.
class CurlGlobal {
public:
    // m_ok keeps the calls paired: the destructor calls curl_global_cleanup only when
    // curl_global_init returned CURLE_OK, and Ok lets an owner refuse to go on without libcurl.
    CurlGlobal() : m_ok(curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK) {}
    ~CurlGlobal() {
        if (m_ok) {
            curl_global_cleanup();
        }
    }
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;

    bool Ok() const { return m_ok; }

private:
    bool m_ok;
};

}  // namespace http

#include "http/CurlOptions.h"

#include "http/CurlTrace.h"

namespace http {

namespace {

constexpr long DnsCacheTimeoutS = 259200;  // three days

size_t AppendToBody(char* data, size_t size, size_t count, void* body) {
    auto* bytes = reinterpret_cast<const uint8_t*>(data);
    static_cast<std::vector<uint8_t>*>(body)->insert(
        static_cast<std::vector<uint8_t>*>(body)->end(), bytes, bytes + size * count);
    return size * count;
}

int ReportProgress(void* request, curl_off_t downloadTotal, curl_off_t downloadNow,
                   curl_off_t uploadTotal, curl_off_t uploadNow) {
    return static_cast<CCurlHttpRequest*>(request)->m_progress(downloadTotal, downloadNow,
                                                               uploadTotal, uploadNow);
}

// Appends the lines to list; false (list left as it was) when libcurl cannot allocate.
bool AppendLines(CurlHeaderList& list, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        curl_slist* grown = curl_slist_append(list.get(), line.c_str());
        if (grown == nullptr) {
            return false;
        }
        list.release();
        list.reset(grown);
    }
    return true;
}

bool ApplyGetOptions(CURL* handle, CCurlHttpResponse& response, CurlHeaderList& headers,
                     const CurlHttpTimeouts& timeouts) {
    const CCurlHttpRequest& request = response.Request();
    if (!AppendLines(headers, request.m_headers) ||
        !AppendLines(headers, {"Connection: keep-alive", "Keep-alive: 300"})) {
        return false;
    }
    return curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_URL, request.m_url.c_str()) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendToBody) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_POST, 0L) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_AUTOREFERER, 1L) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response.m_body) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeouts.transferTimeoutS) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, timeouts.connectTimeoutS) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeouts.transferLimitMs) == CURLE_OK;
}

bool ApplyPostOptions(CURL* handle, CCurlHttpResponse& response, CurlHeaderList& headers) {
    CCurlHttpRequest& request = response.Request();
    if (!request.m_headers.empty()) {
        if (!AppendLines(headers, request.m_headers) ||
            curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get()) != CURLE_OK) {
            return false;
        }
    }
    // An empty body still needs a pointer: without one libcurl would read the body from stdin.
    static const char emptyBody[] = "";
    const void* body = request.m_postBody.empty() ? static_cast<const void*>(emptyBody)
                                                  : request.m_postBody.data();
    bool set = curl_easy_setopt(handle, CURLOPT_URL, request.m_url.c_str()) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendToBody) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response.m_body) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_POST, 1L) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE,
                                static_cast<long>(request.m_postBody.size())) == CURLE_OK;
    if (!set) {
        return false;
    }
    if (request.m_progress) {
        return curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, ReportProgress) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &request) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    }
    return curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 1L) == CURLE_OK;
}

}  // namespace

// libcurl's process-global DNS cache stays off (its default, and the option is gone from current
// libcurl); the share object gives the pool one DNS cache instead.
bool ConfigurePooledHandle(CURL* handle, char* errorBuffer, CURLSH* dnsShare,
                           const CurlHttpTimeouts& timeouts) {
    return curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeouts.transferTimeoutS) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_AUTOREFERER, 1L) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_SHARE, dnsShare) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_DNS_CACHE_TIMEOUT, DnsCacheTimeoutS) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, TraceToLog) == CURLE_OK;
}

bool ApplyRequestOptions(CURL* handle, CCurlHttpResponse& response, CurlHeaderList& headers,
                         const CurlHttpTimeouts& timeouts) {
    switch (response.Request().m_method) {
        case HttpMethodGet:
            return ApplyGetOptions(handle, response, headers, timeouts);
        case HttpMethodPost:
            return ApplyPostOptions(handle, response, headers);
        default:
            return false;
    }
}

void ResetHandle(CURL* handle) {
    curl_easy_setopt(handle, CURLOPT_PROXY, nullptr);
    curl_easy_setopt(handle, CURLOPT_COOKIE, nullptr);
    curl_easy_setopt(handle, CURLOPT_RANGE, nullptr);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(handle, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 0L);
    // A GET does not set these, so a POST's progress hook and body must not outlive its request.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, nullptr);
}

}  // namespace http

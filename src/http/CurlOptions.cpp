#include "http/CurlOptions.h"

#include <new>

#include "http/CurlTrace.h"

namespace http {

namespace {

constexpr long DnsCacheTimeoutS = 259200;  // three days
// Every address this client is given is a web address; any other scheme libcurl speaks (gopher,
// dict, telnet, file, ...) would let an address send a name's bytes raw to any port.
constexpr const char* WebProtocols = "http,https";
// Fewer reads and write calls per body than libcurl's 16 KiB default; the curl tool uses the same.
constexpr long ReceiveBufferBytes = 102400;

// Bodies announced larger than this grow as they arrive instead of being reserved up front.
constexpr curl_off_t MaxReservedBodyBytes = 64 * 1024 * 1024;

size_t AppendToBody(char* data, size_t size, size_t count, void* sinkData) {
    auto* sink = static_cast<BodySink*>(sinkData);
    std::vector<uint8_t>& body = *sink->body;
    auto* bytes = reinterpret_cast<const uint8_t*>(data);
    try {
        // Allocated once for the announced length, so a large body is not copied as it grows.
        if (body.capacity() == 0) {
            curl_off_t announced = -1;
            curl_easy_getinfo(sink->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            if (announced > 0 && announced <= MaxReservedBodyBytes) {
                body = sink->recycler->Take(static_cast<size_t>(announced));
                body.reserve(static_cast<size_t>(announced));
            }
        }
        body.insert(body.end(), bytes, bytes + size * count);
    } catch (const std::bad_alloc&) {
        // No exception may unwind through libcurl; a short count fails the transfer instead.
        return 0;
    }
    return size * count;
}

int ReportProgress(void* request, curl_off_t downloadTotal, curl_off_t downloadNow,
                   curl_off_t uploadTotal, curl_off_t uploadNow) {
    return static_cast<CCurlHttpRequest*>(request)->m_progress(downloadTotal, downloadNow,
                                                               uploadTotal, uploadNow);
}

// The request's progress hook, when it has one.
bool ApplyProgressOption(CURL* handle, CCurlHttpRequest& request) {
    if (request.m_progress) {
        return curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, ReportProgress) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &request) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    }
    return curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 1L) == CURLE_OK;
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

bool ApplyGetOptions(BodySink& sink, CCurlHttpResponse& response, CurlHeaderList& headers,
                     const CurlHttpTimeouts& timeouts) {
    CURL* handle = sink.handle;
    CCurlHttpRequest& request = response.Request();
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
           curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeouts.transferTimeoutS) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, timeouts.connectTimeoutS) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeouts.transferLimitMs) == CURLE_OK &&
           ApplyProgressOption(handle, request);
}

bool ApplyPostOptions(BodySink& sink, CCurlHttpResponse& response, CurlHeaderList& headers) {
    CURL* handle = sink.handle;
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
               curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_POST, 1L) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE,
                                static_cast<long>(request.m_postBody.size())) == CURLE_OK;
    return set && ApplyProgressOption(handle, request);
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
           curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, WebProtocols) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, WebProtocols) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, TraceToLog) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, ReceiveBufferBytes) == CURLE_OK;
}

bool ApplyRequestOptions(BodySink& sink, CCurlHttpResponse& response, CurlHeaderList& headers,
                         const CurlHttpTimeouts& timeouts) {
    sink.body = &response.m_body;
    switch (response.Request().m_method) {
        case HttpMethodGet:
            return ApplyGetOptions(sink, response, headers, timeouts);
        case HttpMethodPost:
            return ApplyPostOptions(sink, response, headers);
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
    // A request's progress hook and a POST's body must not outlive their request.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, nullptr);
}

}  // namespace http

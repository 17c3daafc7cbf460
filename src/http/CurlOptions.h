#pragma once

#include <curl/curl.h>

#include "http/BodyRecycler.h"
#include "http/CCurlHttpClient.h"
#include "http/CurlHandles.h"

namespace http {

// Where a handle's write function puts the received bytes: the body of the running request, with
// its storage taken from the recycler once the announced length is known.
struct BodySink {
    CURL* handle = nullptr;
    BodyRecycler* recycler = nullptr;
    std::vector<uint8_t>* body = nullptr;
};

// Options every pooled handle keeps for its whole life. errorBuffer holds CURL_ERROR_SIZE bytes.
bool ConfigurePooledHandle(CURL* handle, char* errorBuffer, CURLSH* dnsShare,
                           const CurlHttpTimeouts& timeouts);

// Sets the options of the response's request (GET or POST, in their fixed order) on the sink's
// handle and points the sink at the response body. headers receives the header list the handle
// points to; sink and headers must outlive the transfer. False when an option fails or the method
// is neither GET nor POST.
bool ApplyRequestOptions(BodySink& sink, CCurlHttpResponse& response, CurlHeaderList& headers,
                         const CurlHttpTimeouts& timeouts);

// Clears what one request left on a handle before the handle returns to the pool.
void ResetHandle(CURL* handle);

}  // namespace http

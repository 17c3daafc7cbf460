#pragma once

#include <curl/curl.h>

#include "http/CCurlHttpClient.h"
#include "http/CurlHandles.h"

namespace http {

// Options every pooled handle keeps for its whole life. errorBuffer holds CURL_ERROR_SIZE bytes.
bool ConfigurePooledHandle(CURL* handle, char* errorBuffer, CURLSH* dnsShare,
                           const CurlHttpTimeouts& timeouts);

// Sets the options of the response's request (GET or POST, in their fixed order). headers receives
// the header list the handle points to; it must outlive the transfer. False when an option fails
// or the method is neither GET nor POST.
bool ApplyRequestOptions(CURL* handle, CCurlHttpResponse& response, CurlHeaderList& headers,
                         const CurlHttpTimeouts& timeouts);

// Clears what one request left on a handle before the handle returns to the pool.
void ResetHandle(CURL* handle);

}  // namespace http

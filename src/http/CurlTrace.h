#pragma once

#include <curl/curl.h>

#include <cstddef>

namespace http {

// Level of libcurl's verbose trace lines in the log; below progress (2) so a sink can drop them.
constexpr int CurlTraceLogLevel = 1;

// CURLOPT_DEBUGFUNCTION: sends libcurl's verbose trace (texts and header lines) to the log sink
// instead of standard error. Body data is not traced.
int TraceToLog(CURL* handle, curl_infotype type, char* data, size_t size, void* unused);

}  // namespace http

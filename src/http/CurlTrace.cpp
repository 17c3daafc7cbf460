#include "http/CurlTrace.h"

#include <string>
#include <string_view>

#include "support/Log.h"
#include "support/Utf8.h"

namespace http {

namespace {

const wchar_t* TracePrefix(curl_infotype type) {
    switch (type) {
        case CURLINFO_TEXT:
            return L"* ";
        case CURLINFO_HEADER_IN:
            return L"< ";
        case CURLINFO_HEADER_OUT:
            return L"> ";
        default:
            return nullptr;
    }
}

}  // namespace

int TraceToLog(CURL*, curl_infotype type, char* data, size_t size, void*) {
    const wchar_t* prefix = TracePrefix(type);
    if (prefix == nullptr) {
        return 0;
    }
    // One call may carry several lines (the request headers); log each on its own.
    std::string_view text(data, size);
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!line.empty()) {
            // Converted here, so bytes that are not UTF-8 cannot break the wide formatting.
            std::wstring wide = hoplib::string::Utf8ToWide(line);
            hoplib::Log(CurlTraceLogLevel, L"%ls%ls", prefix, wide.c_str());
        }
    }
    return 0;
}

}  // namespace http

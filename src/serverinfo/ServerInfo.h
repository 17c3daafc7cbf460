#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace update {

// The game server's answer to the first request: <root><flashVars/><cdnUrl/><asynUrl/></root>.
struct ServerInfo {
    std::string flashVars;
    std::string cdnUrl;
    std::string asynUrl;
};

enum class ServerInfoResult {
    Parsed,
    NoRoot,          // not XML, or no "root" element: the request counts as failed
    MissingElement,  // "root" without one of its three children
};

// The parser descends one call per nested element, so a few hundred thousand nested tags end the
// process; the real answer holds four elements. An answer with more start tags than this counts as
// not XML.
constexpr size_t MaxServerInfoTags = 1024;

// Reads the three values (each element's text, empty when it has none).
ServerInfoResult ParseServerInfo(std::string_view body, ServerInfo& info);

}  // namespace update

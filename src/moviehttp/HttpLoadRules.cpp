/*
 * Decides where a movie's HTTP loads may go and which request headers they carry. Addresses are
 * parsed with libcurl's URL parser into a lower-case origin. HttpHostRules lets the game's hosts
 * and registered loopback ports through without a policy file. The remaining helpers filter the
 * movie's request headers and give the redirect rules. The unique_ptr deleters tie libcurl's URL
 * handles and returned strings to scope.
 */
#include "moviehttp/HttpLoadRules.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

namespace game {

namespace {

struct CurlUrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlFree>;

struct CurlTextFree {
    void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextFree>;

std::string Lower(std::string_view text) {
    std::string lower(text);
    // Casting each char to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::optional<std::string> Part(CURLU* url, CURLUPart part, unsigned flags) {
    char* text = nullptr;
    // Any libcurl error or missing part gives nothing. The returned text belongs to libcurl and is
    // freed once it has been copied.
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) {
        return std::nullopt;
    }
    CurlText owned(text);
    return std::string(owned.get());
}

bool IsLoopbackHost(const std::string& host) {
    // Compared against hosts as ParseHttpOrigin lowered them, with IPv6 addresses in brackets.
    return host == "localhost" || host == "[::1]" || host.starts_with("127.");
}

}  // namespace

std::optional<HttpOrigin> ParseHttpOrigin(const std::string& url) {
    // The same parser as the transfer itself, so the host checked is the host reached.
    CurlUrl handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    const std::optional<std::string> scheme = Part(handle.get(), CURLUPART_SCHEME, 0);
    const std::optional<std::string> host = Part(handle.get(), CURLUPART_HOST, 0);
    const std::optional<std::string> port = Part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    // An address with no host or an empty host is rejected here.
    if (!scheme || !host || !port || host->empty()) {
        return std::nullopt;
    }
    HttpOrigin origin{Lower(*scheme), Lower(*host), std::atoi(port->c_str())};
    if (origin.scheme != "http" && origin.scheme != "https") {
        return std::nullopt;
    }
    return origin;
}

std::string HostOfAddress(const std::string& address) {
    if (address.empty()) {
        return {};
    }
    const bool hasScheme = address.find("://") != std::string::npos;
    const std::string url = hasScheme ? address : "http://" + address;
    CurlUrl handle(curl_url());
    // CURLU_NON_SUPPORT_SCHEME lets addresses with other schemes still yield their host.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(),
                                CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return {};
    }
    // A URL with no host gives an empty string, which AddGameAddress ignores.
    return Lower(Part(handle.get(), CURLUPART_HOST, 0).value_or(""));
}

std::string CrossDomainPolicyUrl(const HttpOrigin& origin) {
    return origin.scheme + "://" + origin.host + ":" + std::to_string(origin.port) +
           "/crossdomain.xml";
}

void HttpHostRules::AddGameAddress(const std::string& address) {
    const std::string host = HostOfAddress(address);
    if (!host.empty()) {
        m_hosts.insert(host);
    }
}

void HttpHostRules::AddLoopbackPort(int port) {
    m_loopbackPorts.insert(port);
}

bool HttpHostRules::AllowedWithoutPolicy(const HttpOrigin& origin) const {
    // A game host matches under any scheme and any port.
    if (m_hosts.contains(origin.host)) {
        return true;
    }
    // A loopback host needs plain http and a port that AddLoopbackPort registered.
    return origin.scheme == "http" && IsLoopbackHost(origin.host) &&
           m_loopbackPorts.contains(origin.port);
}

bool IsForwardedRequestHeader(std::string_view name, std::string_view value) {
    // The names are lower case because the header name is lowered before the lookup.
    static constexpr std::array<std::string_view, 15> Dropped = {"host",
                                                                 "cookie",
                                                                 "cookie2",
                                                                 "origin",
                                                                 "referer",
                                                                 "content-length",
                                                                 "expect",
                                                                 "connection",
                                                                 "keep-alive",
                                                                 "proxy-connection",
                                                                 "proxy-authenticate",
                                                                 "proxy-authorization",
                                                                 "te",
                                                                 "trailer",
                                                                 "transfer-encoding"};
    if (name.empty()) {
        return false;
    }
    const auto isTokenChar = [](unsigned char c) {
        return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) !=
                                      std::string_view::npos;
    };
    // The name must be an HTTP token, so a space, colon or control byte rejects it.
    if (!std::all_of(name.begin(), name.end(), isTokenChar)) {
        return false;
    }
    // A CR, LF or NUL in the value could end the header line early, so such a header is dropped.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return false;
    }
    const std::string lower = Lower(name);
    // Upgrade is refused along with the listed names.
    return lower != "upgrade" && std::find(Dropped.begin(), Dropped.end(), lower) == Dropped.end();
}

bool IsRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string MethodAfterRedirect(long status, const std::string& method) {
    // 307 and 308 keep the method, so a POST stays a POST and keeps its body.
    if (method == "POST" && (status == 301 || status == 302 || status == 303)) {
        return "GET";
    }
    return method;
}

}  // namespace game

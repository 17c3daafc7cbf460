#include "http/AddressScope.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "http/CurlHandles.h"

namespace http {
namespace {

struct AddressParts {
    std::string scheme;
    std::string host;
    std::string port;
    // Percent-decoded.
    std::string path;
};

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<std::string> Part(CURLU* url, CURLUPart part, unsigned int flags) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, flags) != CURLUE_OK) {
        return std::nullopt;
    }
    CurlText owned(value);
    return std::string(value);
}

bool HasDotSegment(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string_view segment(path.data() + start, end - start);
        if (segment == "." || segment == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::optional<AddressParts> Parse(std::string_view address) {
    std::string text(address);
    // Some servers read '\' as a separator, so it could climb out of the base path.
    if (text.empty() || text.find('\\') != std::string::npos) {
        return std::nullopt;
    }
    if (text.back() != '/') {
        text.push_back('/');
    }
    CurlUrl url(curl_url());
    // Without the flags for guessed or unknown schemes, white space or control bytes libcurl
    // refuses anything but a complete address of a scheme it speaks. The path is taken as written:
    // its dot segments are refused below rather than resolved, so that what is judged is what the
    // fetch will send.
    if (!url ||
        curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_PATH_AS_IS) != CURLUE_OK) {
        return std::nullopt;
    }
    for (CURLUPart absent : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS, CURLUPART_QUERY,
                             CURLUPART_FRAGMENT}) {
        if (Part(url.get(), absent, 0)) {
            return std::nullopt;
        }
    }
    std::optional<std::string> scheme = Part(url.get(), CURLUPART_SCHEME, 0);
    std::optional<std::string> host = Part(url.get(), CURLUPART_HOST, 0);
    std::optional<std::string> port = Part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    std::optional<std::string> path = Part(url.get(), CURLUPART_PATH, CURLU_URLDECODE);
    if (!scheme || !host || !port || !path) {
        return std::nullopt;
    }
    AddressParts parts{Lowered(*scheme), Lowered(*host), *port, *path};
    if ((parts.scheme != "http" && parts.scheme != "https") || parts.path.empty() ||
        parts.path.back() != '/' || parts.path.find('\\') != std::string::npos ||
        HasDotSegment(parts.path)) {
        return std::nullopt;
    }
    return parts;
}

}  // namespace

bool IsAddressWithin(std::string_view candidate, std::string_view base) {
    std::optional<AddressParts> inner = Parse(candidate);
    std::optional<AddressParts> outer = Parse(base);
    return inner && outer && inner->scheme == outer->scheme && inner->host == outer->host &&
           inner->port == outer->port && inner->path.starts_with(outer->path);
}

}  // namespace http

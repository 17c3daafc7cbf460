/*
 * Validates absolute http and https addresses without a URL library. IsHttpAddress strips the
 * scheme and cuts the authority at the first slash, question mark or hash. IsAuthority then splits
 * that authority into host and optional port and checks each part. Finally, any blank or control
 * byte anywhere after the scheme is refused.
 */
#include "HttpAddress.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace pack {

namespace {

constexpr int MaxPort = 65535;

// Only the text is lowercased, so the prefix must already be lowercase, as both callers pass it.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

bool IsHostCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool IsIpv6Character(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

// At most five digits means stoi cannot overflow. The range test then refuses "0" and "65536".
bool IsPort(std::string_view digits) {
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        return false;
    }
    const int port = std::stoi(std::string(digits));
    return port >= 1 && port <= MaxPort;
}

bool IsAuthority(std::string_view authority) {
    std::string_view host = authority;
    std::string_view port;
    bool hasPort = false;
    // The bracket contents must be non-empty ("[]" gives close == 1) and use only hex digits,
    // colons and dots, which does not check the address structure. Anything after the bracket must
    // be ":port".
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string_view::npos || close == 1 ||
            !std::all_of(host.begin() + 1, host.begin() + static_cast<long>(close),
                         IsIpv6Character)) {
            return false;
        }
        std::string_view after = host.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                return false;
            }
            hasPort = true;
            port = after.substr(1);
        }
        host = {};
    } else {
        // The first colon splits host from port, so "a:b:c" gives the port "b:c", which fails the
        // digit test.
        const size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            hasPort = true;
            port = host.substr(colon + 1);
            host = host.substr(0, colon);
        }
        // The host must be non-empty, use only host characters and not start with a dot or hyphen.
        if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostCharacter) ||
            host.front() == '.' || host.front() == '-') {
            return false;
        }
    }
    return !hasPort || IsPort(port);
}

}  // namespace

bool IsHttpAddress(std::string_view text) {
    std::string_view rest;
    if (StartsWithNoCase(text, "http://")) {
        rest = text.substr(7);
    } else if (StartsWithNoCase(text, "https://")) {
        rest = text.substr(8);
    } else {
        return false;
    }
    // npos makes substr take the whole rest as the authority.
    const size_t end = rest.find_first_of("/?#");
    if (!IsAuthority(rest.substr(0, end))) {
        return false;
    }
    return std::none_of(rest.begin(), rest.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7F;
    });
}

}  // namespace pack

#pragma once

#include <string_view>

namespace pack {

// Whether the text is an absolute http or https address the client can request: the scheme (any
// letter case), a host name, IPv4 or bracketed IPv6 address, an optional port from 1 to 65535,
// then nothing, or a path, query or fragment without blanks or control characters.
bool IsHttpAddress(std::string_view text);

}  // namespace pack

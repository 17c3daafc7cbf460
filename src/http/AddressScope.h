#pragma once

#include <string_view>

namespace http {

// True when candidate is an http or https address with the origin of base (scheme, host and
// port, the default port of the scheme when none is written) whose path lies at or below the
// path of base, without user name, password, query or fragment, and without '\', "." or ".."
// segments even when percent-encoded. Each address counts as if it ended with '/'.
bool IsAddressWithin(std::string_view candidate, std::string_view base);

}  // namespace http

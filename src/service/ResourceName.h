#pragma once

#include <string>
#include <string_view>

namespace service {

// True when a requested name can only be a name once it is part of a fetch address: no control
// byte (below 0x20, or 0x7F), no '\', no '?' and no '#'.
bool IsPlainResourceName(std::string_view name);

// The name as a URL path: every byte other than an unreserved character (letters, digits, "-",
// ".", "_", "~") or '/' written as %XX, so that it cannot end the request line or start a query.
std::string PercentEncodedName(std::string_view name);

}  // namespace service

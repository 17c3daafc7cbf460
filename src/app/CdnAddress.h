#pragma once

#include <optional>
#include <string>

namespace app {

// The content-server base address as stored: at most 259 bytes, a final '\' turned into '/', a
// '/' appended when it ends in neither. Empty when the address is shorter than two bytes.
std::optional<std::string> NormalizeCdnAddress(const std::string& address);

}  // namespace app

#pragma once

#include <string_view>

namespace settings {

// Compares a stored entry name with a wanted one: byte for byte, or with only a-z folded to
// A-Z in both when ignoreCase is set. Separators are plain characters ("/" is not "\").
bool ZipNamesMatch(std::string_view stored, std::string_view wanted, bool ignoreCase);

}  // namespace settings

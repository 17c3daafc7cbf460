#pragma once

#include <string>
#include <string_view>

namespace settings {

// Narrow text (UTF-8; the ANSI code page is UTF-8 here too) to a wide string owned by the caller.
std::wstring ToWide(std::string_view text);

}  // namespace settings

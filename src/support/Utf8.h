#pragma once

#include <string>
#include <string_view>

namespace hoplib::string {

// UTF-8 <-> wchar_t (UTF-32 on this platform). Malformed bytes become U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

// Number of UTF-16 units the text would take; limits counted on the wire use it.
size_t Utf16Length(std::wstring_view wide);

// Longest prefix of at most maxBytes bytes that ends on a character boundary.
size_t Utf8PrefixLength(std::string_view utf8, size_t maxBytes);

}  // namespace hoplib::string

#pragma once

#include <string>

namespace update {

// A status text with its one number: the first "%d" becomes the number and "%%" a single "%";
// every other character, other conversions included, stays as written, so a setting can never
// make the formatter read arguments that are not there.
std::wstring FormatStatus(const std::wstring& format, int number);

}  // namespace update

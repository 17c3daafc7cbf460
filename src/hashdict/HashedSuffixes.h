#pragma once

#include <string>
#include <string_view>

namespace service {

// The process-wide list of file extensions (comma-separated, without dots) whose files are hashed
// by content; every other file is hashed by its size. Empty until set.
void SetHashedSuffixes(const wchar_t* list);

// True when the list holds the extension as plain text (so "sw" and "" match "swf").
bool IsHashedSuffix(std::wstring_view extension);

// Frees the list; it then reads as empty.
void ReleaseHashedSuffixes();

// The `suffix` setting's default.
constexpr const wchar_t* DefaultHashedSuffixes = L"cbp,swf,zip,txt,dat";

}  // namespace service

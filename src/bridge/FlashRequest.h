#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace game {

// Longest request the movie may send, in UTF-8 bytes with the closing zero.
inline constexpr size_t FlashRequestLimitBytes = 1024;
// Values read from one request: the command and up to seven arguments.
inline constexpr size_t FlashRequestValueLimit = 8;

// The string values of a JsCallClient request, in order (UTF-8, entities decoded). Empty when the
// request is too long, malformed, names another function or carries no string value.
std::vector<std::string> ParseFlashCall(const std::wstring& request);

// A command or action number as the movie writes it: optional leading blanks and sign, then
// decimal digits; anything else ends the number; no digits read as 0.
int ReadCommandNumber(const std::string& text);

}  // namespace game

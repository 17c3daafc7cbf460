/*
 * Compares entry names exactly, or with only ASCII letters folded; every other byte, including
 * UTF-8 sequences, must match, and the lengths must be equal.
 */
#include "zip/ZipNameMatch.h"

#include <algorithm>

namespace settings {

namespace {

char FoldAsciiLetter(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool ZipNamesMatch(std::string_view stored, std::string_view wanted, bool ignoreCase) {
    if (!ignoreCase) {
        return stored == wanted;
    }
    return std::ranges::equal(
        stored, wanted, [](char a, char b) { return FoldAsciiLetter(a) == FoldAsciiLetter(b); });
}

}  // namespace settings

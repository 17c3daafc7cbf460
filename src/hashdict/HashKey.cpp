/*
 * Parses and prints the two-number hash key text. Both numbers go through HashKeyNumber, and
 * FormatHashKey writes them back unsigned, so either signed form of a number gives the same key.
 */
#include "hashdict/HashKey.h"

namespace service {

int32_t HashKeyNumber(std::string_view text) {
    size_t position = 0;
    bool negative = false;
    if (position < text.size() && (text[position] == '-' || text[position] == '+')) {
        negative = text[position] == '-';
        ++position;
    }
    // Unsigned arithmetic wraps modulo 2^64, which keeps the low 32 bits right for any length.
    uint64_t value = 0;
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position) {
        value = value * 10 + static_cast<uint64_t>(text[position] - '0');
    }
    if (negative) {
        // For "-1", value 1 is negated to 2^64-1, whose low 32 bits are 0xFFFFFFFF, the same
        // result as "4294967295".
        value = 0 - value;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

std::optional<HashKey> ParseHashKey(std::string_view text) {
    size_t space = text.find(' ');
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    // B begins at the first non-space after the first space. Trailing text such as a newline is
    // ignored, because HashKeyNumber stops at the first non-digit.
    size_t second = text.find_first_not_of(' ', space);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    return HashKey{HashKeyNumber(text.substr(0, space)), HashKeyNumber(text.substr(second))};
}

std::string FormatHashKey(const HashKey& key) {
    return std::to_string(static_cast<uint32_t>(key.movieHash)) + " " +
           std::to_string(static_cast<uint32_t>(key.dictionaryHash));
}

}  // namespace service

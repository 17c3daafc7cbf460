#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace service {

// The hash key file the content server publishes: "A B", A the expected FileHash of the game
// movie file, B that of the dictionary file. Numbers are compared in their low 32 bits, so the
// signed and the unsigned decimal form of a CRC are the same hash.
struct HashKey {
    int32_t movieHash = 0;
    int32_t dictionaryHash = 0;
};

// A: everything before the first space; one or more spaces; B: the number after them. Empty when
// there is no space or nothing but spaces follows it.
std::optional<HashKey> ParseHashKey(std::string_view text);

// A decimal number (optional sign, then digits up to the first other character; 0 when there are
// none) reduced to its low 32 bits.
int32_t HashKeyNumber(std::string_view text);

// The text a publisher writes: both hashes as unsigned decimal numbers.
std::string FormatHashKey(const HashKey& key);

}  // namespace service

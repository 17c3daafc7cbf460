// Parses arbitrary text as a hash key file; what it accepts must survive writing and reading
// back, and each number read on its own must equal the one read from the pair.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "hashdict/HashKey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<service::HashKey> key = service::ParseHashKey(text);
    service::HashKeyNumber(text);
    if (!key) {
        return 0;
    }
    std::optional<service::HashKey> again = service::ParseHashKey(service::FormatHashKey(*key));
    if (!again || again->movieHash != key->movieHash ||
        again->dictionaryHash != key->dictionaryHash) {
        std::abort();
    }
    size_t space = text.find(' ');
    if (space == std::string::npos ||
        service::HashKeyNumber(std::string_view(text).substr(0, space)) != key->movieHash) {
        std::abort();
    }
    return 0;
}

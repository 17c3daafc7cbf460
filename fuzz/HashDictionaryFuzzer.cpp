// Loads arbitrary bytes as a dictionary file and checks every record before the first malformed
// one against a plain reading of the format: length byte (0 to 127), key, little-endian value;
// the first record of a key wins.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "hashdict/HashDictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A heap block of exactly the input's size, so any read past its end is caught.
    std::unique_ptr<unsigned char[]> file(new unsigned char[size]);
    if (size > 0) {
        std::memcpy(file.get(), data, size);
    }
    service::HashDictionary dictionary;
    dictionary.AddRecords(file.get(), size);

    std::map<std::string, int32_t> expected;
    size_t position = 0;
    while (position < size) {
        int length = static_cast<int8_t>(data[position]);
        if (length < 0 || size - position < 1 + static_cast<size_t>(length) + 4) {
            break;
        }
        std::string key(reinterpret_cast<const char*>(data + position + 1),
                        static_cast<size_t>(length));
        const uint8_t* value = data + position + 1 + length;
        uint32_t bits =
            value[0] | value[1] << 8 | value[2] << 16 | static_cast<uint32_t>(value[3]) << 24;
        expected.emplace(std::move(key), static_cast<int32_t>(bits));
        position += 1 + static_cast<size_t>(length) + 4;
    }
    if (dictionary.Count() != expected.size()) {
        std::abort();
    }
    for (const auto& [key, value] : expected) {
        if (dictionary.Lookup(key) != value) {
            std::abort();
        }
    }
    return 0;
}

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace service {

// Expected FileHash of every resource, by the name the game client asks for. Process-wide: created
// on first use, filled before the data thread starts and only read afterwards.
class HashDictionary {
public:
    static HashDictionary& Instance();
    // Drops the process-wide dictionary; the next Instance starts empty.
    static void Release();

    // Adds the records of a dictionary file (keys already present keep their value). False when
    // the file does not exist or cannot be read into memory.
    bool Load(const std::wstring& path);

    // Adds the records found in bytes, stopping at the first malformed one.
    void AddRecords(const unsigned char* bytes, size_t size);

    // The value for the name, or 0 when the name is absent.
    int32_t Lookup(std::string_view name) const;

    size_t Count() const { return m_values.size(); }

private:
    // Looked up by a view of the request without building a key string.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    std::unordered_map<std::string, int32_t, KeyHash, std::equal_to<>> m_values;
};

// One record of the dictionary file format: key length byte, key bytes, little-endian value.
// Keys longer than MaxDictionaryKeyBytes cannot be written.
constexpr size_t MaxDictionaryKeyBytes = 127;
void AppendDictionaryRecord(std::string& file, std::string_view key, int32_t value);

}  // namespace service

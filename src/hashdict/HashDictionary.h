#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace service {

// Expected FileHash of every resource, by the name the game client asks for. Process-wide: created
// on first use. A load may run while the data thread looks names up: the new table is built aside
// and published in one step, so a lookup sees the table before or after it, never one in between.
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

    size_t Count() const;

    // Grows by one with every table published (each Load and AddRecords). What a caller derived
    // from lookups holds while it is unchanged; read it before the lookups whose results are kept.
    uint64_t Generation() const;

private:
    // Looked up by a view of the request without building a key string.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using Table = std::unordered_map<std::string, int32_t, KeyHash, std::equal_to<>>;

    std::shared_ptr<const Table> CurrentTable() const;

    // One writer at a time, so records added by two writers at once are not lost.
    std::mutex m_writerLock;
    // Guards the pointer and the generation only; tables are never changed once published.
    mutable std::mutex m_tableLock;
    std::shared_ptr<const Table> m_table = std::make_shared<const Table>();
    uint64_t m_generation = 0;
};

// One record of the dictionary file format: key length byte, key bytes, little-endian value.
// Keys longer than MaxDictionaryKeyBytes cannot be written.
constexpr size_t MaxDictionaryKeyBytes = 127;
void AppendDictionaryRecord(std::string& file, std::string_view key, int32_t value);

}  // namespace service

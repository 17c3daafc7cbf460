/*
 * Keeps a process-wide map from resource names to 32-bit values, filled from files of
 * length-prefixed records. Load reads a whole file into memory and passes it to AddRecords.
 * AddRecords copies the current table, adds the parsed records to the copy, and swaps the copy in
 * under m_tableLock, raising the generation in the same step. Readers take a shared pointer to the
 * table under that lock and then search it without holding any lock.
 */
#include "hashdict/HashDictionary.h"

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "support/Log.h"
#include "support/Stream.h"
#include "support/TickCount.h"
#include "support/Utf8.h"

namespace service {
namespace {

// Each record's value is a 32-bit integer stored right after the key bytes.
constexpr size_t ValueBytes = 4;

std::mutex g_instanceLock;
std::unique_ptr<HashDictionary> g_instance;

bool FileExists(const std::wstring& path) {
    struct stat info {};
    return stat(hoplib::string::WideToUtf8(path).c_str(), &info) == 0;
}

// The bytes are read low byte first, so 01 00 00 00 gives 1 and FF FF FF FF gives -1.
int32_t ReadInt32Le(const unsigned char* bytes) {
    uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                     static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int32_t>(value);
}

}  // namespace

HashDictionary& HashDictionary::Instance() {
    std::lock_guard hold(g_instanceLock);
    if (!g_instance) {
        g_instance = std::make_unique<HashDictionary>();
    }
    return *g_instance;
}

void HashDictionary::Release() {
    std::lock_guard hold(g_instanceLock);
    g_instance.reset();
}

bool HashDictionary::Load(const std::wstring& path) {
    if (!FileExists(path)) {
        return false;
    }
    uint64_t started = hoplib::TickCount();
    hoplib::stream::CFileStream file(path, hoplib::stream::ModeOpenReadWrite);
    int64_t size = file.GetSize();
    if (size < 0) {
        size = 0;
    }
    std::unique_ptr<unsigned char[]> buffer(
        new (std::nothrow) unsigned char[static_cast<size_t>(size) + 1]);
    if (!buffer) {
        return false;
    }
    // A failed read returns a negative count and adds nothing, yet AddRecords still publishes a
    // copy and raises the generation, and Load returns true.
    int64_t got = size > 0 ? file.Read(buffer.get(), size) : 0;
    AddRecords(buffer.get(), got > 0 ? static_cast<size_t>(got) : 0);
    buffer.reset();
    hoplib::Log(hoplib::LogLevelProgress, L"hash dictionary loaded in %d ms",
                static_cast<int>(hoplib::TickCount() - started));
    return true;
}

void HashDictionary::AddRecords(const unsigned char* bytes, size_t size) {
    std::lock_guard writing(m_writerLock);
    // The copy starts from the published table, so earlier keys stay, and emplace below leaves
    // their values unchanged when a key repeats.
    auto table = std::make_shared<Table>(*CurrentTable());
    size_t position = 0;
    while (position < size) {
        // A length byte of 128 or more reads as negative and ends parsing, which matches the
        // 127-byte key limit.
        auto keyLength = static_cast<signed char>(bytes[position]);
        if (keyLength < 0) {
            break;
        }
        // For the key "ab" the record is 7 bytes: 02, 'a', 'b', then four value bytes.
        size_t recordBytes = 1 + static_cast<size_t>(keyLength) + ValueBytes;
        // Comparing with the bytes left, not position + recordBytes against size, drops a
        // truncated last record without overflowing.
        if (recordBytes > size - position) {
            break;
        }
        const auto* key = reinterpret_cast<const char*>(bytes + position + 1);
        int32_t value = ReadInt32Le(bytes + position + 1 + keyLength);
        table->emplace(std::string(key, static_cast<size_t>(keyLength)), value);
        position += recordBytes;
    }
    std::shared_ptr<const Table> replaced;
    std::lock_guard publishing(m_tableLock);
    // The old table is freed after the lock is released, or by the last lookup still using it.
    replaced = std::exchange(m_table, std::move(table));
    ++m_generation;
}

int32_t HashDictionary::Lookup(std::string_view name) const {
    // The shared pointer keeps this table alive even if AddRecords publishes another one during
    // the search.
    std::shared_ptr<const Table> table = CurrentTable();
    auto found = table->find(name);
    return found == table->end() ? 0 : found->second;
}

size_t HashDictionary::Count() const {
    return CurrentTable()->size();
}

uint64_t HashDictionary::Generation() const {
    std::lock_guard hold(m_tableLock);
    return m_generation;
}

std::shared_ptr<const HashDictionary::Table> HashDictionary::CurrentTable() const {
    std::lock_guard hold(m_tableLock);
    return m_table;
}

void AppendDictionaryRecord(std::string& file, std::string_view key, int32_t value) {
    // The record mirrors what AddRecords parses: the length byte, the key, then the value low byte
    // first, so 1 becomes 01 00 00 00.
    file.push_back(static_cast<char>(key.size()));
    file.append(key);
    auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        file.push_back(static_cast<char>((bits >> shift) & 0xFF));
    }
}

}  // namespace service

#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>

#include "cache/CachedFile.h"
#include "cache/ScrambleHead.h"

namespace service {

// Wall-clock time in nanoseconds since the epoch, the clock of file timestamps.
using WallClock = std::function<int64_t()>;
WallClock SystemWallClock();

// Cache files whose bytes were read, hashed and found to match the dictionary, remembered by the
// file's identity with the hash they matched and their plain head, so that a later request for an
// unchanged file need not read it again. Used on the data thread only.
class VerifiedFileMemo {
public:
    static constexpr size_t MaxEntries = 4096;
    // An entry older than this is verified again, so that damage below the file system (which
    // leaves the identity alone) is still caught.
    static constexpr uint64_t ReverifyAfterMs = 60000;
    // The coarsest file timestamp step in use (FAT's two seconds). A file changed this close to
    // the moment it was read could change again without a new timestamp, so it is not remembered.
    static constexpr int64_t TimestampGranularityNs = 2000000000;

    struct Entry {
        cache::FileIdentity identity;
        int32_t hash = 0;
        uint64_t verifiedTick = 0;
        size_t headBytes = 0;
        std::array<uint8_t, cache::ScrambledHeadBytes> head{};
    };

    VerifiedFileMemo() = default;
    VerifiedFileMemo(const VerifiedFileMemo&) = delete;
    VerifiedFileMemo& operator=(const VerifiedFileMemo&) = delete;

    // The entry of a file with exactly this identity that matched expectedHash less than
    // ReverifyAfterMs before nowTick; null otherwise (an entry that no longer fits is dropped).
    const Entry* Find(const cache::FileIdentity& identity, int32_t expectedHash, uint64_t nowTick);
    // Remembers a verified file with its plain head (at most 256 bytes), unless it changed within
    // TimestampGranularityNs of readStartNs, the wall-clock time at which reading it began. The
    // least recently used entry goes when the memo is full.
    void Remember(const cache::FileIdentity& identity, int32_t hash, const uint8_t* head,
                  size_t headBytes, uint64_t nowTick, int64_t readStartNs);
    void Clear();
    // Any thread.
    size_t Count() const { return m_count.load(); }

    void SetWallClock(WallClock clock) { m_wallClock = std::move(clock); }
    int64_t WallNow() const { return m_wallClock(); }

private:
    struct Key {
        dev_t device;
        ino_t inode;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const {
            return std::hash<uint64_t>()(static_cast<uint64_t>(key.inode) * 0x9E3779B97F4A7C15u ^
                                         static_cast<uint64_t>(key.device));
        }
    };
    using Recency = std::list<Entry>;

    void Erase(std::unordered_map<Key, Recency::iterator, KeyHash>::iterator found);

    Recency m_recency;  // most recently used first
    std::unordered_map<Key, Recency::iterator, KeyHash> m_index;
    std::atomic<size_t> m_count{0};
    WallClock m_wallClock = SystemWallClock();
};

}  // namespace service

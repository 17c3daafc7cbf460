/*
 * Keeps a least-recently-used memo in two structures: m_recency holds the entries most recent
 * first, and m_index maps each device and inode pair to its list node, so lookup, move to front
 * and eviction need no search. Find checks identity, hash and age and drops an entry that fails
 * any of them; Remember replaces any entry with the same key, puts the new one in front and evicts
 * from the back past MaxEntries. m_count is reset to the list size after every change, so Count
 * can be read from another thread.
 */
#include "service/VerifiedFileMemo.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace service {

WallClock SystemWallClock() {
    return [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // Seconds times 1e9 plus nanoseconds gives the nanosecond scale that Remember compares
        // with identity.LastChangeNs.
        return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    };
}

const VerifiedFileMemo::Entry* VerifiedFileMemo::Find(const cache::FileIdentity& identity,
                                                      int32_t expectedHash, uint64_t nowTick) {
    auto found = m_index.find(Key{identity.device, identity.inode});
    if (found == m_index.end()) {
        return nullptr;
    }
    const Entry& entry = *found->second;
    // The key matches only device and inode, so a full identity that differs means the file
    // changed under the same inode. The unsigned age check treats a nowTick earlier than
    // verifiedTick as expired; verified at 1000 and checked at 61000 gives 60000, which is stale.
    if (entry.identity != identity || entry.hash != expectedHash ||
        nowTick - entry.verifiedTick >= ReverifyAfterMs) {
        Erase(found);
        return nullptr;
    }
    // splice moves the node to the front without invalidating the iterator stored in m_index.
    m_recency.splice(m_recency.begin(), m_recency, found->second);
    return &*found->second;
}

void VerifiedFileMemo::Remember(const cache::FileIdentity& identity, int32_t hash,
                                const uint8_t* head, size_t headBytes, uint64_t nowTick,
                                int64_t readStartNs) {
    // Example: reading began at 10,000,000,000 ns; a change at 8,500,000,000 is later than
    // 8,000,000,000, so the file is not remembered.
    if (identity.LastChangeNs() > readStartNs - TimestampGranularityNs) {
        return;
    }
    Key key{identity.device, identity.inode};
    auto found = m_index.find(key);
    if (found != m_index.end()) {
        Erase(found);
    }
    Entry& entry = m_recency.emplace_front();
    entry.identity = identity;
    entry.hash = hash;
    entry.verifiedTick = nowTick;
    entry.headBytes = std::min(headBytes, entry.head.size());
    std::memcpy(entry.head.data(), head, entry.headBytes);
    m_index.emplace(key, m_recency.begin());
    if (m_recency.size() > MaxEntries) {
        const Entry& oldest = m_recency.back();
        // The new entry is in front, so the back is always an older one.
        Erase(m_index.find(Key{oldest.identity.device, oldest.identity.inode}));
    }
    m_count = m_recency.size();
}

void VerifiedFileMemo::Clear() {
    m_index.clear();
    m_recency.clear();
    m_count = 0;
}

void VerifiedFileMemo::Erase(std::unordered_map<Key, Recency::iterator, KeyHash>::iterator found) {
    // The list node is erased through found->second before found itself is erased and invalidated.
    m_recency.erase(found->second);
    m_index.erase(found);
    m_count = m_recency.size();
}

}  // namespace service

/*
 * Keeps CachedFile objects in a list ordered by recent use, with a hash index from path to list
 * node. Open stats the path first and hands back the cached file only while its identity matches;
 * otherwise it drops the entry and opens afresh. Index keys view the paths held by list nodes, so
 * Forget and Keep always change the index and the list together.
 */
#include "cache/OpenFileCache.h"

#include <sys/resource.h>

#include <algorithm>

namespace cache {

size_t OpenFileCache::DefaultCapacity() {
    rlimit limit{};
    // A failed query or an unlimited descriptor limit gives MaxFiles; a limit of 1024 gives 256.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return MaxFiles;
    }
    return std::min(MaxFiles, static_cast<size_t>(limit.rlim_cur) / DescriptorLimitShare);
}

std::optional<CachedFile> OpenFileCache::Open(const std::string& path) {
    std::optional<FileIdentity> current = CachedFile::IdentityAt(path);
    // A path that no longer names a regular file also drops any cached entry for it.
    if (!current) {
        Forget(path);
        return std::nullopt;
    }
    if (auto found = m_index.find(path); found != m_index.end()) {
        if (found->second->file.Identity() == *current) {
            // splice moves the hit to the front without invalidating the iterator stored in the
            // index.
            m_recency.splice(m_recency.begin(), m_recency, found->second);
            return found->second->file;
        }
        Forget(path);
    }
    std::optional<CachedFile> opened = CachedFile::Open(path);
    // Kept only when nothing changed between the look and the opening.
    if (opened && opened->Identity() == *current) {
        // Cached only when the file opened matches what stat showed just before.
        Keep(path, *opened);
    }
    return opened;
}

void OpenFileCache::Forget(std::string_view path) {
    if (auto found = m_index.find(path); found != m_index.end()) {
        Recency::iterator entry = found->second;
        // The index entry goes first: its key views the path in the list node erased next.
        m_index.erase(found);
        m_recency.erase(entry);
    }
}

void OpenFileCache::Keep(const std::string& path, const CachedFile& file) {
    // A capacity of zero caches nothing, so every Open opens the file.
    if (m_capacity == 0) {
        return;
    }
    if (m_recency.size() >= m_capacity) {
        // Full: drops the least recently used entry at the tail.
        Forget(m_recency.back().path);
    }
    m_recency.push_front(Entry{path, file});
    // The key views the path stored in the new list node; list nodes never move, so the view stays
    // valid until Forget.
    m_index.emplace(m_recency.front().path, m_recency.begin());
}

}  // namespace cache

#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cache/CachedFile.h"

namespace cache {

// Cache files kept open between requests, so that a hit costs one look at the path instead of
// opening and closing the file. A descriptor is handed out again only while the path still names
// exactly the file it was opened on (same identity), so a file replaced or written since is
// opened afresh. The least recently used file is closed when the cache is full. One thread.
class OpenFileCache {
public:
    static constexpr size_t MaxFiles = 4096;
    // At most this fraction of the process's descriptor limit stays open here; the rest is left
    // to the connections and the HTTP client.
    static constexpr size_t DescriptorLimitShare = 4;

    // MaxFiles, or a quarter of the descriptor limit when that is lower.
    static size_t DefaultCapacity();

    explicit OpenFileCache(size_t capacity = DefaultCapacity()) : m_capacity(capacity) {}
    OpenFileCache(const OpenFileCache&) = delete;
    OpenFileCache& operator=(const OpenFileCache&) = delete;

    // The regular file path names now, as CachedFile::Open gives it; nothing when there is none.
    std::optional<CachedFile> Open(const std::string& path);
    size_t Count() const { return m_recency.size(); }

private:
    struct Entry {
        std::string path;
        CachedFile file;
    };
    using Recency = std::list<Entry>;  // most recently used first

    void Forget(std::string_view path);
    void Keep(const std::string& path, const CachedFile& file);

    size_t m_capacity;
    Recency m_recency;
    // Keys view the paths of m_recency's entries.
    std::unordered_map<std::string_view, Recency::iterator> m_index;
};

}  // namespace cache

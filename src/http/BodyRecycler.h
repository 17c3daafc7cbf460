#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace http {

// Keeps the storage of delivered response bodies for later transfers. Freeing and re-allocating
// large bodies makes the allocator hand pages back to the system and fault them in again, which
// costs more than the transfer itself on loopback.
class BodyRecycler {
public:
    // Storage kept at most, in total and per body, and the most bodies kept.
    static constexpr size_t KeptLimitBytes = 32 * 1024 * 1024;
    static constexpr size_t KeptBodyLimitBytes = 8 * 1024 * 1024;
    static constexpr size_t KeptBodyLimit = 32;
    // Smaller bodies are cheap for the allocator to reuse and are not kept.
    static constexpr size_t KeptBodyMinimumBytes = 64 * 1024;

    // An empty body with room for at least bytes from the kept ones (the smallest that fits), or
    // an empty body without storage when none fits or bytes is below the kept minimum.
    std::vector<uint8_t> Take(size_t bytes);

    // Keeps body's storage while within the limits, else frees it.
    void Give(std::vector<uint8_t>&& body);

private:
    std::mutex m_lock;
    std::vector<std::vector<uint8_t>> m_kept;
    size_t m_keptBytes = 0;
};

}  // namespace http

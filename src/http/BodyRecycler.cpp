/*
 * Pools the storage of large response bodies behind one mutex. Give keeps a body's capacity while
 * within the limits, and Take hands back the smallest kept body that fits.
 */
#include "http/BodyRecycler.h"

#include <utility>

namespace http {

std::vector<uint8_t> BodyRecycler::Take(size_t bytes) {
    if (bytes < KeptBodyMinimumBytes) {
        return {};
    }
    std::lock_guard hold(m_lock);
    auto best = m_kept.end();
    for (auto kept = m_kept.begin(); kept != m_kept.end(); ++kept) {
        // Best fit: with 1 MiB and 4 MiB bodies kept, a request for 2 MiB takes the 4 MiB body.
        if (kept->capacity() >= bytes &&
            (best == m_kept.end() || kept->capacity() < best->capacity())) {
            best = kept;
        }
    }
    if (best == m_kept.end()) {
        return {};
    }
    std::vector<uint8_t> body = std::move(*best);
    m_kept.erase(best);
    m_keptBytes -= body.capacity();
    // Clearing keeps the capacity, so the caller gets an empty body with room for the bytes.
    body.clear();
    return body;
}

void BodyRecycler::Give(std::vector<uint8_t>&& body) {
    // Moving into a local empties the caller's body in every case, and storage that is not kept is
    // freed when taken goes out of scope.
    std::vector<uint8_t> taken = std::move(body);
    size_t bytes = taken.capacity();
    if (bytes < KeptBodyMinimumBytes || bytes > KeptBodyLimitBytes) {
        return;
    }
    std::lock_guard hold(m_lock);
    if (m_keptBytes + bytes > KeptLimitBytes || m_kept.size() >= KeptBodyLimit) {
        return;
    }
    m_keptBytes += bytes;
    m_kept.push_back(std::move(taken));
}

}  // namespace http

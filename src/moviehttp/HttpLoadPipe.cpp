/*
 * Carries one load's head, body chunks and end state from the writer to the reader. These are
 * guarded by one mutex, while two atomics stay outside it. Notices to the reader coalesce until
 * the reader calls TakeNotice. Read lifts the writer's pause once the backlog falls below
 * LowWaterBytes, calling resume outside the lock.
 */
#include "moviehttp/HttpLoadPipe.h"

#include <algorithm>
#include <cstring>

namespace game {

HttpLoadPipe::HttpLoadPipe(std::function<void()> notify, std::function<void()> resume)
    : m_notify(std::move(notify)), m_resume(std::move(resume)) {}

void HttpLoadPipe::Notify() {
    // Only the call that turns the flag from false to true notifies. Later calls fold into that
    // notice until TakeNotice clears it.
    if (!m_noticePosted.exchange(true)) {
        m_notify();
    }
}

void HttpLoadPipe::SetHead(HttpLoadHead head) {
    {
        std::lock_guard lock(m_lock);
        m_head = std::move(head);
    }
    Notify();
}

bool HttpLoadPipe::Push(const char* data, size_t size) {
    {
        std::lock_guard lock(m_lock);
        // The check comes before the append, so one accepted chunk may carry the backlog past
        // HighWaterBytes. A refused chunk is not kept; the writer must offer it again after
        // resume.
        if (m_buffered >= HighWaterBytes) {
            m_paused = true;
            return false;
        }
        m_chunks.emplace_back(data, size);
        m_buffered += size;
    }
    Notify();
    return true;
}

void HttpLoadPipe::Finish(std::string error, bool refused) {
    {
        std::lock_guard lock(m_lock);
        m_ended = true;
        m_refused = refused;
        m_error = std::move(error);
    }
    Notify();
}

std::optional<HttpLoadHead> HttpLoadPipe::Head() const {
    std::lock_guard lock(m_lock);
    return m_head;
}

size_t HttpLoadPipe::Read(char* data, size_t size) {
    size_t done = 0;
    bool resume = false;
    {
        std::lock_guard lock(m_lock);
        while (done < size && !m_chunks.empty()) {
            const std::string& chunk = m_chunks.front();
            // m_firstOffset marks how much of the front chunk earlier reads have already taken.
            const size_t take = std::min(size - done, chunk.size() - m_firstOffset);
            std::memcpy(data + done, chunk.data() + m_firstOffset, take);
            done += take;
            m_firstOffset += take;
            if (m_firstOffset == chunk.size()) {
                m_chunks.pop_front();
                m_firstOffset = 0;
            }
        }
        m_buffered -= done;
        // Resume fires only once per pause, on the first read that ends below LowWaterBytes.
        if (m_paused && m_buffered < LowWaterBytes) {
            m_paused = false;
            resume = true;
        }
    }
    if (resume) {
        m_resume();
    }
    return done;
}

size_t HttpLoadPipe::Buffered() const {
    std::lock_guard lock(m_lock);
    return m_buffered;
}

bool HttpLoadPipe::Ended() const {
    std::lock_guard lock(m_lock);
    return m_ended;
}

bool HttpLoadPipe::Drained() const {
    std::lock_guard lock(m_lock);
    return m_ended && m_buffered == 0;
}

std::string HttpLoadPipe::Error() const {
    std::lock_guard lock(m_lock);
    return m_error;
}

bool HttpLoadPipe::Refused() const {
    std::lock_guard lock(m_lock);
    return m_refused;
}

void HttpLoadPipe::Close() {
    // The writer reads m_closed without the lock, and the resume callback wakes it so it sees the
    // flag.
    m_closed = true;
    m_resume();
}

}  // namespace game

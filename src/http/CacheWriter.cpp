/*
 * Moves finished responses off the caller's thread. Enqueue appends them to a locked queue and
 * signals. Run, on the writer thread, swaps the whole queue out and writes each body to its local
 * path. It then hands the body buffer to the recycler and deletes the response. Stop sets the
 * flag, discards what is queued and joins; the destructor calls it, so the thread is joined before
 * the object goes away.
 */
#include "http/CacheWriter.h"

#include <system_error>

#include "cache/CacheFile.h"

namespace http {

CacheWriter::~CacheWriter() {
    Stop();
}

bool CacheWriter::Start() {
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CacheWriter::Enqueue(std::vector<std::unique_ptr<CCurlHttpResponse>> responses) {
    if (responses.empty()) {
        return;
    }
    {
        std::lock_guard hold(m_queueLock);
        if (m_stop) {
            return;
        }
        for (auto& response : responses) {
            m_queue.push_back(std::move(response));
        }
    }
    m_queued.notify_one();
}

void CacheWriter::Stop() {
    std::vector<std::unique_ptr<CCurlHttpResponse>> dropped;
    {
        std::lock_guard hold(m_queueLock);
        m_stop = true;
        // The queued responses are deleted when dropped leaves scope, after the lock has been
        // released.
        dropped.swap(m_queue);
    }
    m_queued.notify_one();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CacheWriter::Run() {
    std::vector<std::unique_ptr<CCurlHttpResponse>> batch;
    for (;;) {
        {
            std::unique_lock hold(m_queueLock);
            m_queued.wait(hold, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop) {
                return;
            }
            // The swap empties the queue in one step, so Enqueue is not held up while files are
            // written.
            batch.swap(m_queue);
        }
        for (auto& response : batch) {
            // A file that cannot be written is simply not cached.
            cache::WriteCacheFile(response->Request().m_localPath, response->m_body);
            m_recycler.Give(std::move(response->m_body));
            response.reset();
            if (m_stop) {
                break;
            }
        }
        batch.clear();
    }
}

}  // namespace http

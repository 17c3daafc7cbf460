/*
 * Runs the background cache writer. Enqueue starts the thread on first use and adds entries under
 * m_queueLock. Run swaps the whole queue into a local batch and writes it outside the lock. Stop
 * sets m_stop, takes the queue and joins the thread. Each body goes back once through GiveBack,
 * whether written or not.
 */
#include "cache/CacheWriter.h"

#include <system_error>

#include "cache/CacheFile.h"

namespace cache {

CacheWriter::~CacheWriter() {
    Stop();
}

void CacheWriter::Enqueue(std::wstring path, std::vector<uint8_t> body) {
    bool queued = false;
    {
        std::lock_guard hold(m_queueLock);
        if (!m_stop && !m_thread.joinable()) {
            try {
                m_thread = std::thread([this] { Run(); });
            } catch (const std::system_error&) {
                // A thread that cannot start stops the writer, so this body and every later one
                // are given back unwritten.
                m_stop = true;
            }
        }
        if (!m_stop) {
            m_queue.push_back({std::move(path), std::move(body)});
            queued = true;
        }
    }
    if (queued) {
        m_queued.notify_one();
    } else {
        // The body is given back outside the lock, so the callback may take other locks or enqueue
        // again.
        GiveBack(std::move(body));
    }
}

void CacheWriter::Stop() {
    std::vector<Entry> dropped;
    {
        std::lock_guard hold(m_queueLock);
        m_stop = true;
        dropped.swap(m_queue);
    }
    m_queued.notify_one();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    for (Entry& entry : dropped) {
        GiveBack(std::move(entry.body));
    }
}

void CacheWriter::Run() {
    std::vector<Entry> batch;
    for (;;) {
        {
            std::unique_lock hold(m_queueLock);
            m_queued.wait(hold, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop) {
                return;
            }
            batch.swap(m_queue);
        }
        for (Entry& entry : batch) {
            // m_stop is read between files, so Stop waits only for the file in progress; the rest
            // of the batch is still given back.
            if (!m_stop) {
                // A file that cannot be written is simply not cached.
                WriteCacheFile(entry.path, entry.body);
            }
            GiveBack(std::move(entry.body));
        }
        batch.clear();
    }
}

void CacheWriter::GiveBack(std::vector<uint8_t>&& body) {
    if (m_giveBack) {
        m_giveBack(std::move(body));
    }
}

}  // namespace cache

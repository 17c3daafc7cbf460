#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "http/BodyRecycler.h"
#include "http/CCurlHttpResponse.h"

namespace http {

// The cache-writer thread and its save queue: stores the bodies of saved responses, then deletes
// them. It sleeps until responses are queued.
class CacheWriter {
public:
    // Written bodies go back to recycler, which must outlive the writer.
    explicit CacheWriter(BodyRecycler& recycler) : m_recycler(recycler) {}
    ~CacheWriter();
    CacheWriter(const CacheWriter&) = delete;
    CacheWriter& operator=(const CacheWriter&) = delete;

    // False when the thread cannot be created.
    bool Start();

    // Queues the responses in the given order, so the later of two for one path wins. After Stop
    // they are deleted at once.
    void Enqueue(std::vector<std::unique_ptr<CCurlHttpResponse>> responses);

    // Ends the thread after the file it is writing; what is still queued is deleted, not cached.
    void Stop();

private:
    void Run();

    BodyRecycler& m_recycler;
    std::mutex m_queueLock;
    std::condition_variable m_queued;
    std::vector<std::unique_ptr<CCurlHttpResponse>> m_queue;
    // Changed under m_queueLock; read without it between files.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace http

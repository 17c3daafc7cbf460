#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cache {

// The cache-writer thread and its save queue: stores bodies as cache files (first bytes
// scrambled, written through a temporary file), then hands each body back. It starts with the
// first body queued and sleeps until more are queued.
class CacheWriter {
public:
    // Receives every body once it is written or dropped, on the writer's thread or in Stop.
    using BodyReturn = std::function<void(std::vector<uint8_t>&& body)>;

    explicit CacheWriter(BodyReturn giveBack = {}) : m_giveBack(std::move(giveBack)) {}
    ~CacheWriter();
    CacheWriter(const CacheWriter&) = delete;
    CacheWriter& operator=(const CacheWriter&) = delete;

    // Queues body for path; bodies are written in the order queued, so the later of two for one
    // path wins. After Stop, or when the thread cannot be started, the body is dropped.
    void Enqueue(std::wstring path, std::vector<uint8_t> body);

    // Ends the thread after the file it is writing; what is still queued is dropped, not cached.
    void Stop();

private:
    struct Entry {
        std::wstring path;
        std::vector<uint8_t> body;
    };

    void Run();
    void GiveBack(std::vector<uint8_t>&& body);

    BodyReturn m_giveBack;
    std::mutex m_queueLock;
    std::condition_variable m_queued;
    std::vector<Entry> m_queue;
    // Changed under m_queueLock; read without it between files.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace cache

#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game {

using HttpHeaderList = std::vector<std::pair<std::string, std::string>>;

// What a movie's load asks for.
struct HttpLoadRequest {
    std::string method;  // GET or POST
    std::string url;
    HttpHeaderList headers;
    std::string body;
};

// The final answer's head, once every redirect is behind.
struct HttpLoadHead {
    long status = 0;
    std::string url;
    HttpHeaderList headers;
    std::string contentType;
};

// One load between the transfer thread, which writes its head and body, and the reader on the
// window's thread. The body waits here in order; past HighWaterBytes the writer is told to pause
// until the reader has taken it below LowWaterBytes.
class HttpLoadPipe {
public:
    static constexpr size_t HighWaterBytes = 4 * 1024 * 1024;
    static constexpr size_t LowWaterBytes = 1024 * 1024;

    // notify: something new for the reader (called on the writer's thread, at most once until the
    // reader calls TakeNotice). resume: the writer may go on after a pause (from the reader).
    HttpLoadPipe(std::function<void()> notify, std::function<void()> resume);

    // Writer side.
    void SetHead(HttpLoadHead head);
    // False (nothing taken) when the reader has enough waiting: the writer pauses.
    bool Push(const char* data, size_t size);
    // The load ended: complete with an empty error, else refused (by the rules) or failed.
    void Finish(std::string error, bool refused);
    bool Closed() const { return m_closed; }

    // Reader side.
    void TakeNotice() { m_noticePosted = false; }
    std::optional<HttpLoadHead> Head() const;
    size_t Read(char* data, size_t size);
    size_t Buffered() const;
    bool Ended() const;
    // Ended with every byte read.
    bool Drained() const;
    // Empty while running or when complete.
    std::string Error() const;
    bool Refused() const;
    // The reader is gone: the load stops.
    void Close();

private:
    void Notify();

    std::function<void()> m_notify;
    std::function<void()> m_resume;
    std::atomic<bool> m_noticePosted{false};
    std::atomic<bool> m_closed{false};

    mutable std::mutex m_lock;
    std::optional<HttpLoadHead> m_head;
    std::deque<std::string> m_chunks;
    size_t m_firstOffset = 0;
    size_t m_buffered = 0;
    bool m_paused = false;
    bool m_ended = false;
    bool m_refused = false;
    std::string m_error;
};

}  // namespace game

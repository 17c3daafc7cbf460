#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "http/CCurlHttpRequest.h"
#include "http/CCurlHttpResponse.h"

namespace http {

class BodyRecycler;
class CacheWriter;
class CurlTransfers;

// Fixed when a client is created; tests shorten them to reach the time-out path quickly.
struct CurlHttpTimeouts {
    long connectTimeoutS = 20;
    long transferTimeoutS = 30;
    // Set after the two above, so a whole GET may take this long.
    long transferLimitMs = 40000;
};

// Running transfers are capped by the handle pool; further requests wait in submission order.
constexpr int CurlHandlePoolSize = 10;

// Submit's result when the client is not running; the caller keeps the request.
constexpr int SubmitRefused = 1;

// Asynchronous HTTP client over libcurl's multi interface. A transfer thread runs the requests,
// callers collect completions with DispatchCompleted, and a cache-writer thread stores the bodies
// of successful requests marked for saving.
class CCurlHttpClient {
public:
    // Called on the transfer thread whenever a response lands in the completed list, so the
    // thread that dispatches can wake up instead of polling.
    using CompletionNotifier = std::function<void()>;

    // The process-wide client, created on first use; null when libcurl cannot be set up.
    static CCurlHttpClient* Instance();
    // Stops and deletes the process-wide client; does nothing when there is none.
    static void Shutdown();

    // An independent client; null when libcurl cannot be set up.
    static std::unique_ptr<CCurlHttpClient> Create(const CurlHttpTimeouts& timeouts = {});

    virtual ~CCurlHttpClient();
    CCurlHttpClient(const CCurlHttpClient&) = delete;
    CCurlHttpClient& operator=(const CCurlHttpClient&) = delete;

    // Starts the transfer and cache-writer threads; false when already started or stopped.
    bool Start();

    // 0: the client took the request (request is empty afterwards). SubmitRefused when the client
    // is not running or request is empty; request is left with the caller.
    int Submit(std::unique_ptr<CCurlHttpRequest>& request);

    // Delivers every completed response to its callback on the calling thread. Safe to call from
    // several threads: each response is delivered exactly once.
    void DispatchCompleted();

    // Replaces the completion notifier; once this returns the previous one is no longer called.
    void SetCompletionNotifier(CompletionNotifier notifier);

    // Ends both threads, releases libcurl and drops every request not yet delivered. Submit is
    // refused afterwards. Idempotent; the destructor calls it. Not from a direct callback, which
    // runs on the transfer thread this waits for.
    void Stop();

private:
    CCurlHttpClient(std::unique_ptr<BodyRecycler> recycler,
                    std::unique_ptr<CurlTransfers> transfers);

    void TransferThread();
    // Starts as many pending requests as there are free handles; false when nothing runs.
    bool StartPending();
    // A finished transfer: delivered here when the request asks for it, else queued.
    void Complete(std::unique_ptr<CCurlHttpResponse> response);
    void QueueCompleted(std::unique_ptr<CCurlHttpResponse> response);

    // Declared first: the transfers and the cache writer hand bodies back to it until they end.
    std::unique_ptr<BodyRecycler> m_recycler;
    std::unique_ptr<CurlTransfers> m_transfers;
    std::unique_ptr<CacheWriter> m_cacheWriter;

    std::mutex m_lifecycleLock;
    bool m_started = false;
    std::atomic<bool> m_stop{true};
    std::thread m_transferThread;

    std::mutex m_pendingLock;
    std::deque<std::unique_ptr<CCurlHttpRequest>> m_pending;

    std::mutex m_completedLock;
    std::vector<std::unique_ptr<CCurlHttpResponse>> m_completed;

    std::mutex m_notifierLock;
    CompletionNotifier m_notifier;
};

}  // namespace http

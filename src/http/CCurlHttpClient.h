#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "http/CCurlHttpRequest.h"
#include "http/CCurlHttpResponse.h"

namespace http {

class BodyRecycler;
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

// Asynchronous HTTP client over libcurl's multi interface. A transfer thread runs the requests
// and hands each finished one to its request's delivery, which runs the completion on the thread
// that owns the request.
class CCurlHttpClient {
public:
    // The process-wide client, created on first use; null when libcurl cannot be set up.
    static CCurlHttpClient* Instance();
    // Stops and deletes the process-wide client; does nothing when there is none.
    static void Shutdown();

    // An independent client; null when libcurl cannot be set up.
    static std::unique_ptr<CCurlHttpClient> Create(const CurlHttpTimeouts& timeouts = {});

    virtual ~CCurlHttpClient();
    CCurlHttpClient(const CCurlHttpClient&) = delete;
    CCurlHttpClient& operator=(const CCurlHttpClient&) = delete;

    // Starts the transfer thread; false when already started or stopped.
    bool Start();

    // 0: the client took the request (request is empty afterwards). SubmitRefused when the client
    // is not running or request is empty; request is left with the caller.
    int Submit(std::unique_ptr<CCurlHttpRequest>& request);

    // Takes back the storage of bodies that completions took, for later transfers; it may outlive
    // the client.
    std::shared_ptr<BodyRecycler> Recycler() const { return m_recycler; }

    // Ends the transfer thread, releases libcurl and drops every request not yet handed to its
    // delivery. Submit is refused afterwards. Idempotent; the destructor calls it. Not from a
    // completion without a delivery, which runs on the transfer thread this waits for.
    void Stop();

private:
    CCurlHttpClient(std::shared_ptr<BodyRecycler> recycler,
                    std::unique_ptr<CurlTransfers> transfers);

    void TransferThread();
    // Starts as many pending requests as there are free handles; false when nothing runs.
    bool StartPending();
    // A finished (or unstartable) request: handed to its delivery, or completed here.
    void Complete(std::unique_ptr<CCurlHttpResponse> response);

    // Declared first: the transfers hand bodies back to it until they end.
    std::shared_ptr<BodyRecycler> m_recycler;
    std::unique_ptr<CurlTransfers> m_transfers;

    std::mutex m_lifecycleLock;
    bool m_started = false;
    std::atomic<bool> m_stop{true};
    std::thread m_transferThread;

    std::mutex m_pendingLock;
    std::deque<std::unique_ptr<CCurlHttpRequest>> m_pending;
};

}  // namespace http

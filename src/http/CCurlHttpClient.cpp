#include "http/CCurlHttpClient.h"

#include <system_error>

#include "http/BodyRecycler.h"
#include "http/CacheWriter.h"
#include "http/CurlTransfers.h"
#include "support/Log.h"
#include "support/TickCount.h"

namespace http {

namespace {

// Safety nets only: Submit and Stop wake the transfer thread, and libcurl shortens the wait to
// its own timers.
constexpr int IdleWaitMs = 1000;
constexpr int ActiveWaitMs = 1000;

constexpr uint64_t SlowDispatchMs = 1;

std::mutex g_instanceLock;
std::unique_ptr<CCurlHttpClient> g_instance;

void Deliver(const CCurlHttpResponse& response) {
    const CCurlHttpRequest& request = response.Request();
    if (request.m_target != nullptr && request.m_callback != nullptr) {
        (request.m_target->*request.m_callback)(response);
    }
}

}  // namespace

CCurlHttpClient* CCurlHttpClient::Instance() {
    std::lock_guard hold(g_instanceLock);
    if (!g_instance) {
        g_instance = Create();
    }
    return g_instance.get();
}

void CCurlHttpClient::Shutdown() {
    std::unique_ptr<CCurlHttpClient> instance;
    {
        std::lock_guard hold(g_instanceLock);
        instance.swap(g_instance);
    }
}

std::unique_ptr<CCurlHttpClient> CCurlHttpClient::Create(const CurlHttpTimeouts& timeouts) {
    auto recycler = std::make_unique<BodyRecycler>();
    std::unique_ptr<CurlTransfers> transfers = CurlTransfers::Create(timeouts, *recycler);
    if (!transfers) {
        return nullptr;
    }
    return std::unique_ptr<CCurlHttpClient>(
        new CCurlHttpClient(std::move(recycler), std::move(transfers)));
}

CCurlHttpClient::CCurlHttpClient(std::unique_ptr<BodyRecycler> recycler,
                                 std::unique_ptr<CurlTransfers> transfers)
    : m_recycler(std::move(recycler)),
      m_transfers(std::move(transfers)),
      m_cacheWriter(std::make_unique<CacheWriter>(*m_recycler)) {}

CCurlHttpClient::~CCurlHttpClient() {
    Stop();
}

bool CCurlHttpClient::Start() {
    std::lock_guard hold(m_lifecycleLock);
    if (m_started) {
        return false;
    }
    m_started = true;
    if (!m_cacheWriter->Start()) {
        return false;
    }
    {
        std::lock_guard pending(m_pendingLock);
        m_stop = false;
    }
    try {
        m_transferThread = std::thread([this] { TransferThread(); });
    } catch (const std::system_error&) {
        m_stop = true;
        m_cacheWriter->Stop();
        return false;
    }
    return true;
}

int CCurlHttpClient::Submit(std::unique_ptr<CCurlHttpRequest>& request) {
    // The wake-up happens under the pending lock, so Stop cannot release libcurl in between.
    if (!request) {
        return SubmitRefused;
    }
    std::lock_guard hold(m_pendingLock);
    if (m_stop) {
        return SubmitRefused;
    }
    m_pending.push_back(std::move(request));
    m_transfers->Wakeup();
    return 0;
}

void CCurlHttpClient::DispatchCompleted() {
    if (m_stop) {
        return;
    }
    std::vector<std::unique_ptr<CCurlHttpResponse>> batch;
    {
        std::lock_guard hold(m_completedLock);
        batch.swap(m_completed);
    }
    if (batch.empty()) {
        return;
    }
    uint64_t start = hoplib::TickCount();
    for (const auto& response : batch) {
        Deliver(*response);
    }
    std::vector<std::unique_ptr<CCurlHttpResponse>> toSave;
    for (auto& response : batch) {
        if (response->Request().m_save && response->m_success) {
            toSave.push_back(std::move(response));
        } else {
            m_recycler->Give(std::move(response->m_body));
        }
    }
    batch.clear();
    m_cacheWriter->Enqueue(std::move(toSave));
    uint64_t elapsed = hoplib::TickCount() - start;
    if (elapsed > SlowDispatchMs) {
        hoplib::Log(hoplib::LogLevelProgress, L"time response=%d", static_cast<int>(elapsed));
    }
}

void CCurlHttpClient::SetCompletionNotifier(CompletionNotifier notifier) {
    std::lock_guard hold(m_notifierLock);
    m_notifier = std::move(notifier);
}

void CCurlHttpClient::Stop() {
    std::lock_guard hold(m_lifecycleLock);
    m_started = true;
    {
        std::lock_guard pending(m_pendingLock);
        m_stop = true;
    }
    if (m_transferThread.joinable()) {
        m_transfers->Wakeup();
        m_transferThread.join();
    }
    m_cacheWriter->Stop();
    // Running transfers end here with the handles; their responses go with them.
    m_transfers.reset();
    std::deque<std::unique_ptr<CCurlHttpRequest>> pending;
    {
        std::lock_guard lock(m_pendingLock);
        pending.swap(m_pending);
    }
    std::vector<std::unique_ptr<CCurlHttpResponse>> completed;
    {
        std::lock_guard lock(m_completedLock);
        completed.swap(m_completed);
    }
}

void CCurlHttpClient::TransferThread() {
    auto done = [this](std::unique_ptr<CCurlHttpResponse> response) {
        Complete(std::move(response));
    };
    while (!m_stop) {
        if (!StartPending()) {
            m_transfers->Wait(IdleWaitMs);
            continue;
        }
        // A finished transfer frees a handle: go straight back to start the next request.
        if (m_transfers->Perform(done) == 0) {
            m_transfers->Wait(ActiveWaitMs);
        }
    }
}

bool CCurlHttpClient::StartPending() {
    for (;;) {
        std::vector<std::unique_ptr<CCurlHttpRequest>> taken;
        {
            std::lock_guard hold(m_pendingLock);
            while (!m_pending.empty() &&
                   static_cast<int>(taken.size()) < m_transfers->FreeHandleCount()) {
                taken.push_back(std::move(m_pending.front()));
                m_pending.pop_front();
            }
        }
        if (taken.empty()) {
            return m_transfers->AnyRunning();
        }
        for (auto& request : taken) {
            auto response = std::make_unique<CCurlHttpResponse>(std::move(request));
            if (!m_transfers->Begin(response)) {
                // Delivered through DispatchCompleted, whose callback reports the failure.
                QueueCompleted(std::move(response));
            }
        }
    }
}

void CCurlHttpClient::Complete(std::unique_ptr<CCurlHttpResponse> response) {
    if (response->Request().m_directCallback) {
        Deliver(*response);
        m_recycler->Give(std::move(response->m_body));
        return;
    }
    QueueCompleted(std::move(response));
}

void CCurlHttpClient::QueueCompleted(std::unique_ptr<CCurlHttpResponse> response) {
    {
        std::lock_guard hold(m_completedLock);
        m_completed.push_back(std::move(response));
    }
    std::lock_guard hold(m_notifierLock);
    if (m_notifier) {
        m_notifier();
    }
}

}  // namespace http

#include "http/CCurlHttpClient.h"

#include <system_error>

#include "http/BodyRecycler.h"
#include "http/CurlTransfers.h"
#include "support/Log.h"
#include "support/TickCount.h"

namespace http {

namespace {

// Safety nets only: Submit and Stop wake the transfer thread, and libcurl shortens the wait to
// its own timers.
constexpr int IdleWaitMs = 1000;
constexpr int ActiveWaitMs = 1000;

// A completion that takes longer is logged: it holds up its owner's thread.
constexpr uint64_t SlowCompletionMs = 1;

std::mutex g_instanceLock;
std::unique_ptr<CCurlHttpClient> g_instance;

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
    auto recycler = std::make_shared<BodyRecycler>();
    std::unique_ptr<CurlTransfers> transfers = CurlTransfers::Create(timeouts, *recycler);
    if (!transfers) {
        return nullptr;
    }
    return std::unique_ptr<CCurlHttpClient>(
        new CCurlHttpClient(std::move(recycler), std::move(transfers)));
}

CCurlHttpClient::CCurlHttpClient(std::shared_ptr<BodyRecycler> recycler,
                                 std::unique_ptr<CurlTransfers> transfers)
    : m_recycler(std::move(recycler)), m_transfers(std::move(transfers)) {}

CCurlHttpClient::~CCurlHttpClient() {
    Stop();
}

bool CCurlHttpClient::Start() {
    std::lock_guard hold(m_lifecycleLock);
    if (m_started) {
        return false;
    }
    m_started = true;
    {
        std::lock_guard pending(m_pendingLock);
        m_stop = false;
    }
    try {
        m_transferThread = std::thread([this] { TransferThread(); });
    } catch (const std::system_error&) {
        m_stop = true;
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
    // Running transfers end here with the handles; their responses go with them.
    m_transfers.reset();
    std::deque<std::unique_ptr<CCurlHttpRequest>> pending;
    {
        std::lock_guard lock(m_pendingLock);
        pending.swap(m_pending);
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
                // Its completion reports the failure.
                Complete(std::move(response));
            }
        }
    }
}

void CCurlHttpClient::Complete(std::unique_ptr<CCurlHttpResponse> response) {
    Delivery delivery = std::move(response->Request().m_delivery);
    // The work may run after the client has ended: it owns the response and shares the recycler.
    auto work = [recycler = m_recycler,
                 owned = std::shared_ptr<CCurlHttpResponse>(std::move(response))] {
        const uint64_t start = hoplib::TickCount();
        if (owned->Request().m_completion) {
            owned->Request().m_completion(*owned);
        }
        recycler->Give(std::move(owned->m_body));
        const uint64_t elapsed = hoplib::TickCount() - start;
        if (elapsed > SlowCompletionMs) {
            hoplib::Log(hoplib::LogLevelProgress, L"time response=%d", static_cast<int>(elapsed));
        }
    };
    if (delivery) {
        delivery(std::move(work));
    } else {
        work();
    }
}

}  // namespace http

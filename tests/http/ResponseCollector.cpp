/*
 * Collects what HTTP completions saw so tests can check it. Get builds a GET whose completion is
 * routed to this collector's own delivery queue, and the test thread drains that queue with
 * RunUntil or RunDelivered. Each completion copies its response into m_delivered under m_lock. The
 * queue's post callback sets m_posted and wakes m_changed, which RunUntil sleeps on between
 * drains; WaitFor waits on m_delivered itself.
 */
#include "ResponseCollector.h"

ResponseCollector::ResponseCollector()
    : m_queue(http::DeliveryQueue::Create([this] {
          {
              std::lock_guard hold(m_lock);
              // Set under the lock so that a post landing between RunPending and the wait in
              // RunUntil is still seen by that wait.
              m_posted = true;
          }
          m_changed.notify_all();
      })) {}

ResponseCollector::~ResponseCollector() {
    m_queue->Close();
}

void ResponseCollector::Record(int requestId, const http::CCurlHttpResponse& response) {
    DeliveredResponse seen;
    seen.requestId = requestId;
    seen.url = response.Request().m_url;
    seen.success = response.m_success;
    seen.status = response.m_status;
    seen.body.assign(response.m_body.begin(), response.m_body.end());
    seen.errorText = response.m_errorText;
    // The running thread is kept so that tests can tell where a completion ran.
    seen.thread = std::this_thread::get_id();
    {
        std::lock_guard hold(m_lock);
        m_delivered.push_back(std::move(seen));
    }
    m_changed.notify_all();
}

std::unique_ptr<http::CCurlHttpRequest> ResponseCollector::Get(const std::string& url,
                                                               int requestId) {
    auto request = std::make_unique<http::CCurlHttpRequest>();
    request->m_method = http::HttpMethodGet;
    request->m_url = url;
    request->m_completion = [this, requestId](const http::CCurlHttpResponse& response) {
        Record(requestId, response);
    };
    request->m_delivery = m_queue->ToThisQueue();
    return request;
}

std::vector<DeliveredResponse> ResponseCollector::Delivered() {
    std::lock_guard hold(m_lock);
    return m_delivered;
}

bool ResponseCollector::RunUntil(size_t count) {
    auto deadline = std::chrono::steady_clock::now() + GenerousWait;
    for (;;) {
        m_queue->RunPending();
        std::unique_lock hold(m_lock);
        if (m_delivered.size() >= count) {
            return true;
        }
        if (!m_changed.wait_until(hold, deadline, [this] { return m_posted; })) {
            return false;
        }
        // Cleared only after a wake, so the next pass drains what was posted and then waits for a
        // fresh post.
        m_posted = false;
    }
}

bool ResponseCollector::WaitFor(size_t count) {
    std::unique_lock hold(m_lock);
    return m_changed.wait_for(hold, GenerousWait, [&] { return m_delivered.size() >= count; });
}

std::string PatternBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // Bytes cycle through 0 to 250, so byte 251 is 0 again and byte 300 is 49, matching the
        // server's /bytes body.
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}

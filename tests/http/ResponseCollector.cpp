#include "ResponseCollector.h"

void ResponseCollector::OnResponse(const http::CCurlHttpResponse& response) {
    DeliveredResponse seen;
    seen.requestId = response.Request().m_requestId;
    seen.url = response.Request().m_url;
    seen.success = response.m_success;
    seen.status = response.m_status;
    seen.body.assign(response.m_body.begin(), response.m_body.end());
    seen.errorText = response.m_errorText;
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
    request->m_requestId = requestId;
    request->m_save = false;
    request->SetCallback(this, &ResponseCollector::OnResponse);
    return request;
}

std::vector<DeliveredResponse> ResponseCollector::Delivered() {
    std::lock_guard hold(m_lock);
    return m_delivered;
}

bool ResponseCollector::DispatchUntil(http::CCurlHttpClient& client, size_t count) {
    auto deadline = std::chrono::steady_clock::now() + GenerousWait;
    for (;;) {
        client.DispatchCompleted();
        std::unique_lock hold(m_lock);
        if (m_delivered.size() >= count) {
            return true;
        }
        if (!m_changed.wait_until(hold, deadline, [this] { return m_notified; })) {
            return false;
        }
        m_notified = false;
    }
}

void ResponseCollector::Notify() {
    {
        std::lock_guard hold(m_lock);
        m_notified = true;
    }
    m_changed.notify_all();
}

bool ResponseCollector::WaitFor(size_t count) {
    std::unique_lock hold(m_lock);
    return m_changed.wait_for(hold, GenerousWait, [&] { return m_delivered.size() >= count; });
}

std::string PatternBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}

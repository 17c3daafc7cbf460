/*
 * Uses one mutex and condition variable for held request threads, release permits and the event
 * queue. Release adds permits, Open lets every holder through from then on, Hold and Report queue
 * events, and NextEvent pops them in order. Holders and event readers share the one condition
 * variable, so each change notifies all.
 */
#include "testing/RequestGate.h"

#include <chrono>

namespace testsupport {

void RequestGate::Hold(const std::string& id) {
    std::unique_lock hold(m_lock);
    ++m_held;
    // The count includes this request: two overlapping holds report "held a 1" and then "held b
    // 2".
    m_events.push_back("held " + id + " " + std::to_string(m_held));
    m_changed.notify_all();
    m_changed.wait(hold, [this] { return m_open || m_permits > 0; });
    // A holder woken by Open with no permits takes none. Permits granted before a Hold let it pass
    // at once.
    if (m_permits > 0) {
        --m_permits;
    }
    --m_held;
}

void RequestGate::Release(int count) {
    {
        std::lock_guard hold(m_lock);
        m_permits += count;
    }
    m_changed.notify_all();
}

void RequestGate::Open() {
    {
        std::lock_guard hold(m_lock);
        m_open = true;
    }
    m_changed.notify_all();
}

void RequestGate::Report(const std::string& event) {
    {
        std::lock_guard hold(m_lock);
        m_events.push_back(event);
    }
    m_changed.notify_all();
}

// An empty return means a timeout, and it cannot be told apart from an event that was reported
// empty.
std::string RequestGate::NextEvent(int timeoutMs) {
    std::unique_lock hold(m_lock);
    if (!m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                            [this] { return !m_events.empty(); })) {
        return {};
    }
    std::string event = m_events.front();
    m_events.pop_front();
    return event;
}

}  // namespace testsupport

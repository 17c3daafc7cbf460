#pragma once

#include <cstdint>

namespace hoplib::inet::socket {

// Counts events of one kind and lets a report of them through at most once per interval, so that
// a flood of them costs one log line a second instead of one each.
class CEventThrottle {
public:
    explicit CEventThrottle(uint64_t intervalMs) : m_intervalMs(intervalMs) {}

    // Counts one event at tick now. When a report is due, returns the events since the last one
    // (this one included) and starts counting afresh; otherwise 0.
    uint64_t Count(uint64_t now);

private:
    uint64_t m_intervalMs;
    uint64_t m_lastReportTick = 0;
    bool m_reported = false;
    uint64_t m_unreported = 0;
};

}  // namespace hoplib::inet::socket

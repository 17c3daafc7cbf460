/*
 * Counts each event and hands back the total on the first event and then once an interval has
 * passed since the last report.
 */
#include "net/EventThrottle.h"

namespace hoplib::inet::socket {

uint64_t CEventThrottle::Count(uint64_t now) {
    ++m_unreported;
    // Example: interval 1000 and last report at 5000; events at 5200 and 5900 return 0, and one at
    // 6000 returns 3.
    if (m_reported && now < m_lastReportTick + m_intervalMs) {
        return 0;
    }
    m_reported = true;
    m_lastReportTick = now;
    uint64_t events = m_unreported;
    m_unreported = 0;
    return events;
}

}  // namespace hoplib::inet::socket

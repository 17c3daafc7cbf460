#include "support/TickCount.h"

#include <ctime>

#include "support/Log.h"

namespace hoplib {

TickCounter::TickCounter(SampleSource source)
    : m_source(source), m_base(source()), m_latest(m_base) {}

uint64_t TickCounter::Now() {
    const uint32_t sample = m_source();
    uint64_t latest = m_latest.load();
    for (;;) {
        // The sample's distance from the newest one, read modulo 2^32: a sample taken before the
        // newest (by a thread that was held up) is behind it, while one just past a wrap of the
        // 32-bit counter is ahead even though it is numerically smaller. So calls must come less
        // than 24.8 days apart, which every running server's data thread ensures.
        const auto ahead = static_cast<int32_t>(sample - static_cast<uint32_t>(latest));
        if (ahead <= 0) {
            // Never moves the counter back.
            return latest - m_base;
        }
        const uint64_t next = latest + static_cast<uint32_t>(ahead);
        if (m_latest.compare_exchange_weak(latest, next)) {
            if ((next >> 32) != (latest >> 32)) {
                Log(LogLevelError, L"请手动确认此处是否未发生BUG，而是系统真正的经过了49天的循环");
            }
            return next - m_base;
        }
    }
}

uint32_t MonotonicSampleMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

uint64_t TickCount() {
    static TickCounter counter(MonotonicSampleMs);
    return counter.Now();
}

}  // namespace hoplib

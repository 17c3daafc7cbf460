#include "support/TickCount.h"

#include <ctime>

#include "support/Log.h"

namespace hoplib {

TickCounter::TickCounter(SampleSource source)
    : m_source(source), m_base(source()), m_last(source()) {}

uint64_t TickCounter::Now() {
    uint32_t sample = m_source();
    uint32_t last = m_last.load();
    // Only the thread that stores its sample checks for the wrap, so a wrap is counted once.
    // Most calls see the sample unchanged and need not write the shared value.
    if (sample != last && m_last.compare_exchange_strong(last, sample) && sample < last) {
        Log(LogLevelError, L"请手动确认此处是否未发生BUG，而是系统真正的经过了49天的循环");
        m_wrapOffset.fetch_add(uint64_t{1} << 32);
    }
    return static_cast<uint64_t>(sample) - m_base + m_wrapOffset.load();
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

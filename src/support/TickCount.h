#pragma once

#include <atomic>
#include <cstdint>

namespace hoplib {

// 64-bit milliseconds since process start over a 32-bit millisecond counter that wraps every
// 49.7 days.
class TickCounter {
public:
    using SampleSource = uint32_t (*)();

    explicit TickCounter(SampleSource source);

    uint64_t Now();

private:
    SampleSource m_source;
    uint32_t m_base;
    std::atomic<uint32_t> m_last;
    std::atomic<uint64_t> m_wrapOffset{0};
};

// 32-bit millisecond sample of CLOCK_MONOTONIC.
uint32_t MonotonicSampleMs();

// Process-wide counter over MonotonicSampleMs.
uint64_t TickCount();

}  // namespace hoplib

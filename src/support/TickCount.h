#pragma once

#include <atomic>
#include <cstdint>

namespace hoplib {

// 64-bit milliseconds since process start over a 32-bit millisecond counter that wraps every
// 49.7 days. Safe to call from any number of threads at once.
class TickCounter {
public:
    using SampleSource = uint32_t (*)();

    explicit TickCounter(SampleSource source);

    uint64_t Now();

private:
    SampleSource m_source;
    uint32_t m_base;
    // The newest sample seen, widened to 64 bits by the wraps counted so far.
    std::atomic<uint64_t> m_latest;
};

// 32-bit millisecond sample of CLOCK_MONOTONIC.
uint32_t MonotonicSampleMs();

// Process-wide counter over MonotonicSampleMs.
uint64_t TickCount();

}  // namespace hoplib

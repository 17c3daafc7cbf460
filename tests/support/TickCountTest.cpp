#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "support/TickCount.h"

namespace {

uint32_t g_sample = 0;
uint32_t FakeSample() {
    return g_sample;
}

TEST(TickCountTest, KeepsIncreasingAcrossTheWrap) {
    g_sample = 0xFFFFFF00u;
    hoplib::TickCounter counter(FakeSample);
    g_sample = 0xFFFFFFF0u;
    uint64_t beforeWrap = counter.Now();
    EXPECT_EQ(beforeWrap, 0xF0u);
    g_sample = 0x10u;
    uint64_t afterWrap = counter.Now();
    EXPECT_EQ(afterWrap, (uint64_t{1} << 32) + 0x10u - 0xFFFFFF00u);
    EXPECT_GT(afterWrap, beforeWrap);
    // The same sample again is not a second wrap, and an older one does not move it back.
    EXPECT_EQ(counter.Now(), afterWrap);
    g_sample = 0xFFFFFFF8u;
    EXPECT_EQ(counter.Now(), afterWrap);
}

// Every call takes the next millisecond and then lets other threads run before using it, as a
// thread preempted right after sampling would.
std::atomic<uint32_t> g_sharedSample{0};
uint32_t SharedSampleThenYield() {
    uint32_t sample = g_sharedSample.fetch_add(1);
    std::this_thread::yield();
    return sample;
}

TEST(TickCountTest, ConcurrentCallersCountOnlyTheRealWrap) {
    constexpr int Threads = 6;
    constexpr uint32_t CallsPerThread = 20000;
    // The shared counter wraps halfway through.
    constexpr uint32_t Start = 0u - Threads * CallsPerThread / 2;
    g_sharedSample = Start;
    hoplib::TickCounter counter(SharedSampleThenYield);

    std::atomic<uint64_t> highest{0};
    std::atomic<int> wentBack{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&] {
            uint64_t previous = 0;
            for (uint32_t i = 0; i < CallsPerThread; ++i) {
                uint64_t now = counter.Now();
                wentBack += now < previous ? 1 : 0;
                previous = now;
                uint64_t seen = highest.load();
                while (now > seen && !highest.compare_exchange_weak(seen, now)) {
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // One sample went to the constructor; the counter cannot run ahead of the samples taken.
    const uint64_t samplesTaken = uint64_t{Threads} * CallsPerThread + 1;
    EXPECT_LT(highest.load(), samplesTaken);
    EXPECT_EQ(wentBack.load(), 0);
    EXPECT_EQ(counter.Now(), samplesTaken);
}

TEST(TickCountTest, ProcessCounterIsMonotonic) {
    uint64_t first = hoplib::TickCount();
    uint64_t second = hoplib::TickCount();
    EXPECT_LE(first, second);
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdint>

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
    // The same sample again is not a second wrap.
    EXPECT_EQ(counter.Now(), afterWrap);
}

TEST(TickCountTest, ProcessCounterIsMonotonic) {
    uint64_t first = hoplib::TickCount();
    uint64_t second = hoplib::TickCount();
    EXPECT_LE(first, second);
}

}  // namespace

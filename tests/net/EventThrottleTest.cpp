/*
 * Checks that the throttle reports the first event, then at most once per 1000-tick interval, each
 * report giving the number of events counted since the previous one.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "net/EventThrottle.h"

namespace {

using hoplib::inet::socket::CEventThrottle;

TEST(EventThrottleTest, ReportsTheFirstEventAndThenAtMostOncePerIntervalWithTheCountSince) {
    CEventThrottle throttle(1000);
    // At 6000 the report is 4 (the events at 5001, 5500, 5999 and 6000); the second 6000 gives 0,
    // and 9000 gives 2 (that 6000 and 9000 itself).
    const struct {
        uint64_t tick;
        uint64_t reported;
    } events[] = {
        {5000, 1}, {5001, 0}, {5500, 0}, {5999, 0}, {6000, 4}, {6000, 0}, {9000, 2}, {9001, 0},
    };
    for (const auto& event : events) {
        EXPECT_EQ(throttle.Count(event.tick), event.reported) << event.tick;
    }
}

}  // namespace

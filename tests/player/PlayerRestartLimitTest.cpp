/*
 * Checks PlayerRestartLimit against a fake clock. Each case gives restart times in milliseconds
 * and TryRestart's expected answer at each. Three restarts pass within any five minutes, and a
 * fourth inside that span is refused and not counted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "player/PlayerRestartLimit.h"

using namespace game;

namespace {

TEST(PlayerRestartLimit, AllowsThreeRestartsInAnyFiveMinutes) {
    constexpr int64_t Minute = 60 * 1000;
    const struct {
        std::vector<int64_t> endsMs;
        std::vector<bool> allowed;
    } cases[] = {
        {{0, 1, 2, 3}, {true, true, true, false}},
        {{0, Minute, 2 * Minute, 5 * Minute}, {true, true, true, true}},
        {{0, Minute, 2 * Minute, 5 * Minute - 1}, {true, true, true, false}},
        // A refused restart is no restart: it does not hold the window open.
        {{0, 1, 2, 3, 5 * Minute}, {true, true, true, false, true}},
        {{0, 1, 2, 3, 5 * Minute - 1}, {true, true, true, false, false}},
    };
    for (const auto& c : cases) {
        int64_t now = 0;
        // The limit reads time through this lambda, so setting now before each call moves its
        // clock.
        PlayerRestartLimit limit([&now] { return now; });
        for (size_t i = 0; i < c.endsMs.size(); ++i) {
            // With attempts at 0, 1 minute, 2 minutes and 5 minutes minus 1 ms, the one at 0 is
            // still inside the window, so the fourth is refused.
            now = c.endsMs[i];
            EXPECT_EQ(limit.TryRestart(), c.allowed[i]) << "restart " << i << " at " << now;
        }
    }
}

}  // namespace

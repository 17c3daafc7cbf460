#pragma once

#include <cstdint>
#include <deque>
#include <functional>

namespace game {

// How often the player's page may be started again after its process ended: a page that keeps
// dying would otherwise restart for ever while the game never plays.
class PlayerRestartLimit {
public:
    static constexpr int MaxRestarts = 3;
    static constexpr int64_t WindowMs = 5 * 60 * 1000;

    explicit PlayerRestartLimit(std::function<int64_t()> nowMs);

    // Counts a restart and says whether it may happen.
    bool TryRestart();

private:
    std::function<int64_t()> m_nowMs;
    std::deque<int64_t> m_restartsMs;
};

}  // namespace game

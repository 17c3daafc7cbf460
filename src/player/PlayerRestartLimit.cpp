/*
 * Keeps the times of recently allowed restarts in a sliding window and refuses a restart once
 * MaxRestarts of them fall within WindowMs.
 */
#include "player/PlayerRestartLimit.h"

#include <utility>

namespace game {

PlayerRestartLimit::PlayerRestartLimit(std::function<int64_t()> nowMs)
    : m_nowMs(std::move(nowMs)) {}

bool PlayerRestartLimit::TryRestart() {
    const int64_t now = m_nowMs();
    // An entry exactly WindowMs old expires. With restarts at 0, 1 and 2 minutes, a call at 5
    // minutes drops the first one, leaves two, and is allowed.
    while (!m_restartsMs.empty() && now - m_restartsMs.front() >= WindowMs) {
        m_restartsMs.pop_front();
    }
    // A refused attempt is not recorded, so refusals do not push the window forward.
    if (static_cast<int>(m_restartsMs.size()) >= MaxRestarts) {
        return false;
    }
    m_restartsMs.push_back(now);
    return true;
}

}  // namespace game

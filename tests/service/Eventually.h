#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace service::testing {

// Waits up to the time-out for the condition; never used as proof that something did not happen.
inline bool Eventually(const std::function<bool()>& condition, int timeoutMs = 30000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace service::testing

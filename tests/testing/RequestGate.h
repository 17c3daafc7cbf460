#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

namespace testsupport {

// Holds requests of a test server until the test lets them answer, and reports what happens as
// lines the test reads in order: "held ID CONCURRENT" when a request starts waiting (CONCURRENT:
// how many wait then), and whatever the server reports besides.
class RequestGate {
public:
    // Blocks the calling request's thread until it is released or the gate is open.
    void Hold(const std::string& id);
    // Lets this many held requests answer.
    void Release(int count);
    // Lets every held request answer, from now on (also before a server stops).
    void Open();

    void Report(const std::string& event);
    // The next event; empty when none came within the timeout.
    std::string NextEvent(int timeoutMs);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::string> m_events;
    int m_permits = 0;
    int m_held = 0;
    bool m_open = false;
};

}  // namespace testsupport

#pragma once

#include <signal.h>

namespace hoplib::inet::socket {

// Holds SIGPIPE back from the calling thread while it lives, for writes that cannot ask for
// MSG_NOSIGNAL (sendfile). A SIGPIPE raised meanwhile is taken off again, so it is never
// delivered later.
class SigpipeGuard {
public:
    SigpipeGuard();
    ~SigpipeGuard();
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

    // Tells the guard that a write failed with EPIPE, so a SIGPIPE may be waiting.
    void NoteBrokenPipe(bool broken) { m_broken = m_broken || broken; }

private:
    sigset_t m_previous{};
    bool m_wasPending = false;
    bool m_broken = false;
};

}  // namespace hoplib::inet::socket

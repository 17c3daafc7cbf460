/*
 * Blocks SIGPIPE for one scope and then restores the caller's mask. The constructor saves the old
 * mask and whether a SIGPIPE was already waiting. The destructor takes a SIGPIPE off the pending
 * set only when the guarded writes reported a broken pipe and none was waiting before, so an
 * earlier signal stays for its owner.
 */
#include "net/SigpipeGuard.h"

#include <pthread.h>

#include <ctime>

namespace hoplib::inet::socket {
namespace {

sigset_t PipeSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

bool PipeSignalPending() {
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

}  // namespace

SigpipeGuard::SigpipeGuard() {
    sigset_t pipe = PipeSignal();
    pthread_sigmask(SIG_BLOCK, &pipe, &m_previous);
    m_wasPending = sigismember(&m_previous, SIGPIPE) == 1 && PipeSignalPending();
}

SigpipeGuard::~SigpipeGuard() {
    if (m_broken && !m_wasPending && PipeSignalPending()) {
        sigset_t pipe = PipeSignal();
        timespec none{0, 0};
        // This must happen before the old mask comes back, because unblocking first would deliver
        // the signal.
        sigtimedwait(&pipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

}  // namespace hoplib::inet::socket

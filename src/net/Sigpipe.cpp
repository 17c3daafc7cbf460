/*
 * Keeps SIGPIPE from reaching a thread whose writes cannot suppress it. The thread blocks the
 * signal once. After a write fails with EPIPE, the raised signal is taken off the pending set
 * before it could ever be delivered.
 */
#include "net/Sigpipe.h"

#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace hoplib::inet::socket {
namespace {

sigset_t PipeSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

}  // namespace

void HoldBackSigpipeInThisThread() {
    thread_local bool heldBack = false;
    if (!heldBack) {
        sigset_t pipe = PipeSignal();
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        heldBack = true;
    }
}

void DiscardPendingSigpipe() {
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
        sigset_t pipe = PipeSignal();
        timespec none{0, 0};
        // A zero timeout makes sigtimedwait take a pending SIGPIPE off, or return at once when
        // none is left.
        sigtimedwait(&pipe, nullptr, &none);
    }
}

}  // namespace hoplib::inet::socket

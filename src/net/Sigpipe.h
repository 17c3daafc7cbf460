#pragma once

namespace hoplib::inet::socket {

// sendfile cannot ask for MSG_NOSIGNAL, so a thread that sends file tails holds SIGPIPE back: the
// first call in a thread blocks it there for the thread's life (one call, not two per send).
void HoldBackSigpipeInThisThread();

// After a write failed with EPIPE: takes the SIGPIPE it raised off the pending set, so it is
// never delivered.
void DiscardPendingSigpipe();

}  // namespace hoplib::inet::socket

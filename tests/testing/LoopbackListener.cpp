/*
 * Wraps one listening IPv4 TCP socket: the constructor creates, configures, binds and listens in
 * one short-circuit chain, then reads back the port. If any step fails the port stays 0, which is
 * how callers detect failure, and the destructor still closes a created handle.
 */
#include "testing/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

LoopbackListener::LoopbackListener(int port, int backlog, const std::string& address)
    : m_handle(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    // With port 0 the kernel picks one; getsockname then rewrites bound, so 0 may come back as,
    // say, 41234.
    bound.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof bound;
    // A server started again on its port must not wait for the old connections' TIME_WAIT.
    const int reuse = 1;
    // inet_pton returns 1 only for a numeric dotted address, so a name such as "localhost" leaves
    // the port 0.
    if (m_handle >= 0 && ::inet_pton(AF_INET, address.c_str(), &bound.sin_addr) == 1 &&
        ::setsockopt(m_handle, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) == 0 &&
        ::bind(m_handle, reinterpret_cast<sockaddr*>(&bound), sizeof bound) == 0 &&
        ::listen(m_handle, backlog) == 0 &&
        ::getsockname(m_handle, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
        m_port = ntohs(bound.sin_port);
    }
}

LoopbackListener::~LoopbackListener() {
    if (m_handle >= 0) {
        ::close(m_handle);
    }
}

int LoopbackListener::Accept() const {
    // SOCK_CLOEXEC keeps accepted connections from being inherited by child processes the tests
    // start.
    return ::accept4(m_handle, nullptr, nullptr, SOCK_CLOEXEC);
}

// Shutting down instead of closing leaves the handle valid for the destructor's close.
void LoopbackListener::Shutdown() const {
    ::shutdown(m_handle, SHUT_RDWR);
}

}  // namespace testsupport

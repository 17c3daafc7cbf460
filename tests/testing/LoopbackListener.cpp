#include "testing/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

LoopbackListener::LoopbackListener(int port, int backlog)
    : m_handle(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // A server started again on its port must not wait for the old connections' TIME_WAIT.
    const int reuse = 1;
    if (m_handle >= 0 &&
        ::setsockopt(m_handle, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) == 0 &&
        ::bind(m_handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(m_handle, backlog) == 0 &&
        ::getsockname(m_handle, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        m_port = ntohs(address.sin_port);
    }
}

LoopbackListener::~LoopbackListener() {
    if (m_handle >= 0) {
        ::close(m_handle);
    }
}

int LoopbackListener::Accept() const {
    return ::accept4(m_handle, nullptr, nullptr, SOCK_CLOEXEC);
}

void LoopbackListener::Shutdown() const {
    ::shutdown(m_handle, SHUT_RDWR);
}

}  // namespace testsupport

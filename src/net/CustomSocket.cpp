/*
 * Wraps one IPv4 TCP descriptor: Create opens it, Bind, Listen and Accept set up a listener, and
 * Attach adopts an accepted handle. Recv and Send move bytes and return -2 for "nothing right now"
 * so it is not confused with an error. On a non-blocking socket, other errors go through
 * HandleError, which calls the OnError hook and then Close. Close calls NotifyDisconnected, and so
 * OnDisconnected, once while the connected flag is set. The blocking flag is kept even without a
 * handle, and Attach applies it to an adopted handle.
 */
#include "net/CustomSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/Utf8.h"

namespace hoplib::inet::socket {

CCustomSocket::CCustomSocket() {
    // Only the family is preset; a successful Bind replaces the whole address.
    m_localAddress.sin_family = AF_INET;
}

CCustomSocket::~CCustomSocket() {
    if (m_handle != -1) {
        ::close(m_handle);
    }
}

void CCustomSocket::NotifyDisconnected() {
    OnDisconnected();
}

void CCustomSocket::HandleError(int errorCode) {
    OnError(errorCode);
    Close();
}

int CCustomSocket::Create() {
    if (m_handle != -1) {
        // An open handle is neither replaced nor leaked: Create fails with EISCONN instead.
        return EISCONN;
    }
    // SOCK_CLOEXEC keeps the descriptor out of programs started through exec.
    int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (handle == -1) {
        return errno;
    }
    m_handle = handle;
    return 0;
}

int CCustomSocket::SetBlocking(bool blocking) {
    if (blocking == m_blocking) {
        return 0;
    }
    // Without a handle only the flag is recorded; Attach applies it later.
    if (m_handle != -1) {
        int nonBlocking = blocking ? 0 : 1;
        if (::ioctl(m_handle, FIONBIO, &nonBlocking) == -1) {
            return errno;
        }
    }
    m_blocking = blocking;
    return 0;
}

int CCustomSocket::SetRecvBufferSize(int bytes) {
    if (::setsockopt(m_handle, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)) == -1) {
        return errno;
    }
    return 0;
}

int CCustomSocket::SetSendBufferSize(int bytes) {
    if (::setsockopt(m_handle, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof(bytes)) == -1) {
        return errno;
    }
    return 0;
}

int CCustomSocket::SetNoDelay() {
    int enabled = 1;
    if (::setsockopt(m_handle, IPPROTO_TCP, TCP_NODELAY, &enabled, sizeof(enabled)) == -1) {
        return errno;
    }
    return 0;
}

int CCustomSocket::Bind(const wchar_t* host, int port) {
    std::string name = hoplib::string::WideToUtf8(host != nullptr ? host : L"");
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int resolved = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (resolved != 0 || found == nullptr) {
        // getaddrinfo returns its own EAI codes, not errno values; only EAI_SYSTEM carries an
        // errno, so every other failure is reported as EADDRNOTAVAIL.
        int error = resolved == EAI_SYSTEM ? errno : EADDRNOTAVAIL;
        if (found != nullptr) {
            ::freeaddrinfo(found);
        }
        return error;
    }
    // Copied out before freeaddrinfo frees the list; the AF_INET hint makes the first result a
    // sockaddr_in.
    sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    ::freeaddrinfo(found);
    // The port is cut to 16 bits and put in network order, so 8080 is stored as bytes 0x1F 0x90.
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(m_handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == -1) {
        return errno;
    }
    m_localAddress = address;
    return 0;
}

int CCustomSocket::Listen(int backlog) {
    if (::listen(m_handle, backlog) == -1) {
        return errno;
    }
    return 0;
}

int CCustomSocket::Accept(int timeoutMs, int* outSocket, sockaddr_in* outPeer, int wakeFd) {
    // A non-blocking listener is asked first, so a queue of waiting connections is taken without
    // a wait before each.
    if (!m_blocking) {
        int result = AcceptWaiting(outSocket, outPeer);
        if (result != -2) {
            return result;
        }
    }
    pollfd waits[2] = {{m_handle, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    // With wakeFd -1 only the listener is polled. Only the listener's events are checked below, so
    // a readable wakeFd makes the call return -2.
    int ready = ::poll(waits, wakeFd == -1 ? 1 : 2, timeoutMs);
    if (ready == -1) {
        // A signal that interrupts poll counts as "nothing arrived", not as an error.
        return errno == EINTR ? -2 : errno;
    }
    // POLLERR and POLLHUP go on to accept, so that accept reports the error itself.
    if (ready == 0 || (waits[0].revents & (POLLIN | POLLERR | POLLHUP)) == 0) {
        return -2;
    }
    return AcceptWaiting(outSocket, outPeer);
}

int CCustomSocket::AcceptWaiting(int* outSocket, sockaddr_in* outPeer) {
    socklen_t length = sizeof(sockaddr_in);
    // The kernel fills outPeer up to sizeof(sockaddr_in); SOCK_CLOEXEC is set on the new handle at
    // once.
    int accepted = ::accept4(m_handle, reinterpret_cast<sockaddr*>(outPeer), &length, SOCK_CLOEXEC);
    if (accepted == -1) {
        // The peer gave up between the wake and the accept: nothing arrived after all.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED || errno == EINTR) {
            return -2;
        }
        return errno;
    }
    *outSocket = accepted;
    return 0;
}

void CCustomSocket::Close() {
    // Flags are written only when they change: the data thread may look at the listening
    // socket's connected flag while its owner closes it.
    if (m_handle != -1) {
        if (m_connected) {
            // Cleared first so a hook that closes again does not notify twice.
            m_connected = false;
            // The flag was cleared just above, so a hook that calls Close again skips this branch.
            NotifyDisconnected();
        }
        if (m_handle != -1) {
            ::close(m_handle);
            m_handle = -1;
        }
    }
    if (m_connected) {
        m_connected = false;
    }
    if (!m_blocking) {
        // Close returns the object to blocking mode, so a later Attach starts blocking unless
        // SetBlocking is called again.
        m_blocking = true;
    }
}

void CCustomSocket::Attach(int socketHandle) {
    m_handle = socketHandle;
    m_connected = socketHandle != -1;
    if (socketHandle != -1) {
        // The object's current mode is applied to the adopted handle; the ioctl result is ignored.
        int nonBlocking = m_blocking ? 0 : 1;
        ::ioctl(m_handle, FIONBIO, &nonBlocking);
    }
}

int CCustomSocket::BoundPort() const {
    if (m_handle == -1) {
        return 0;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof(bound);
    if (::getsockname(m_handle, reinterpret_cast<sockaddr*>(&bound), &length) == -1) {
        return 0;
    }
    // Host order: a port stored as bytes 0x1F 0x90 gives 8080.
    return ntohs(bound.sin_port);
}

int CCustomSocket::Recv(void* buffer, int size, int flags) {
    ssize_t received = ::recv(m_handle, buffer, static_cast<size_t>(size), flags);
    // A result of 0 means the peer shut down in order; Close clears the connected flag and fires
    // OnDisconnected.
    if (received == 0) {
        Close();
        return 0;
    }
    if (received > 0) {
        return static_cast<int>(received);
    }
    int error = errno;
    // A blocking socket returns recv's -1 without HandleError and stays open.
    if (m_blocking) {
        return static_cast<int>(received);
    }
    // On a non-blocking socket, EINTR is treated like "nothing there".
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) {
        return -2;
    }
    HandleError(error);
    return -1;
}

int CCustomSocket::Send(const void* data, int size, int flags) {
    const auto* bytes = static_cast<const char*>(data);
    int sent = 0;
    // Loops until every byte has gone, so a partial send on a blocking socket keeps going.
    while (sent < size) {
        ssize_t result =
            ::send(m_handle, bytes + sent, static_cast<size_t>(size - sent), flags | MSG_NOSIGNAL);
        if (result == 0) {
            Close();
            return 0;
        }
        if (result > 0) {
            sent += static_cast<int>(result);
            continue;
        }
        int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (m_blocking) {
            return sent;
        }
        if (error == EAGAIN || error == EWOULDBLOCK) {
            // Example: 3000 of 5000 bytes go out before EAGAIN, so 3000 is returned; if none went
            // out, -2 is returned.
            return sent > 0 ? sent : -2;
        }
        HandleError(error);
        return -1;
    }
    return sent;
}

}  // namespace hoplib::inet::socket

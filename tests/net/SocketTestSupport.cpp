/*
 * Helpers for socket tests: a polling wait, a blocking loopback TCP peer, and framing for
 * length-prefixed packets. TestPeer's reads and its close detection use poll with the time left
 * before the deadline. As a result, a silent server ends in a short result or false instead of a
 * hang.
 */
#include "SocketTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

namespace {

// Measured on the steady clock, so changes to the wall clock do not shorten or stretch the waits.
uint64_t MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count());
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    auto start = std::chrono::steady_clock::now();
    // The condition is checked before the deadline, so a condition that holds on the last check
    // still returns true.
    while (!condition()) {
        if (MillisecondsSince(start) > static_cast<uint64_t>(timeoutMs)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TestPeer::TestPeer(int port, int recvBufferBytes) {
    m_handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The size is set before connect, because the TCP window scale is negotiated during the
    // handshake.
    if (recvBufferBytes > 0) {
        ::setsockopt(m_handle, SOL_SOCKET, SO_RCVBUF, &recvBufferBytes, sizeof(recvBufferBytes));
    }
    // Without Nagle's delay, small requests such as "x" are sent at once.
    int noDelay = 1;
    ::setsockopt(m_handle, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected =
        ::connect(m_handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

TestPeer::~TestPeer() {
    Close();
}

void TestPeer::Close() {
    // Safe to call twice: the handle is set to -1, and the destructor calls Close again.
    if (m_handle != -1) {
        ::close(m_handle);
        m_handle = -1;
    }
    m_connected = false;
}

void TestPeer::Reset() {
    // Linger on with a zero time-out makes close send a reset instead of an orderly shutdown.
    linger abort{1, 0};
    ::setsockopt(m_handle, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
    Close();
}

void TestPeer::Send(std::string_view bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of SIGPIPE. Any
        // error, or 0 bytes sent, abandons the rest silently.
        ssize_t result = ::send(m_handle, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (result <= 0) {
            return;
        }
        sent += static_cast<size_t>(result);
    }
}

std::string TestPeer::ReadExactly(size_t count, int timeoutMs) {
    std::string received;
    auto start = std::chrono::steady_clock::now();
    char chunk[65536];
    while (received.size() < count) {
        uint64_t spent = MillisecondsSince(start);
        if (spent > static_cast<uint64_t>(timeoutMs)) {
            break;
        }
        pollfd wait{m_handle, POLLIN, 0};
        // Waits only for the time left. A time-out, or a poll error, returns what has been read so
        // far.
        if (::poll(&wait, 1, static_cast<int>(timeoutMs - spent)) <= 0) {
            break;
        }
        // Never asks for more than is still wanted, so bytes past count stay in the socket for the
        // next read.
        size_t wanted = std::min(sizeof(chunk), count - received.size());
        ssize_t result = ::recv(m_handle, chunk, wanted, 0);
        if (result <= 0) {
            break;
        }
        received.append(chunk, static_cast<size_t>(result));
    }
    return received;
}

bool TestPeer::WaitForClose(int timeoutMs) {
    auto start = std::chrono::steady_clock::now();
    char chunk[4096];
    for (;;) {
        uint64_t spent = MillisecondsSince(start);
        if (spent > static_cast<uint64_t>(timeoutMs)) {
            return false;
        }
        pollfd wait{m_handle, POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(timeoutMs - spent)) < 0) {
            return false;
        }
        // A poll that timed out leaves revents at 0 and loops back to the deadline check.
        if ((wait.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        ssize_t result = ::recv(m_handle, chunk, sizeof(chunk), 0);
        // Received data is discarded. Only end of stream or an error counts as closed.
        if (result <= 0) {
            return true;
        }
    }
}

std::string LittleEndian32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        // Byte i holds bits 8*i to 8*i+7, so the lowest byte comes first.
        bytes[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
    return bytes;
}

std::string Packet(std::string_view body) {
    // The frame is a fixed magic word, then the body length, both as 32-bit little-endian values,
    // then the body.
    return LittleEndian32(0xCCEECCFF) + LittleEndian32(static_cast<uint32_t>(body.size())) +
           std::string(body);
}

}  // namespace nettest

/*
 * Drives one loopback TCP connection the way a game client would. The sequence is connect,
 * optionally exchange the policy request, handshake with the client tag, set addresses, then
 * request files and check each reply. Sends loop until every byte is out, and receives poll
 * against one deadline, so each call waits no longer than its time-out in total. Packet bytes come
 * from GameWire, and GetFile matches each reply to its request by three fresh words and a tag
 * drawn from a counter. Failed steps return false or nothing; only a failed connect closes the
 * socket.
 */
#include "GameClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace gameclient {
namespace {

using Clock = std::chrono::steady_clock;

// Clamps the remaining time to 0 once the deadline has passed, so poll returns at once instead of
// receiving a negative value, which would mean waiting without limit.
int MillisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

GameClient::~GameClient() {
    Close();
}

bool GameClient::Connect(int port, int timeoutMs) {
    // Reconnecting first closes any socket still open.
    Close();
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        return false;
    }
    // Bounds each blocking send; for example, 2500 ms becomes 2 s and 500000 µs.
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    // Disables Nagle's algorithm, so small packets go out without delay.
    int noDelay = 1;
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // The address is always loopback; only the port varies.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        Close();
        return false;
    }
    return true;
}

void GameClient::Close() {
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

bool GameClient::SendBytes(std::string_view bytes) {
    size_t sent = 0;
    while (m_socket >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. A partial send
        // advances sent and loops again, and EINTR retries.
        ssize_t put = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        sent += static_cast<size_t>(put);
    }
    // Returns false when no socket is open, even for empty input.
    return m_socket >= 0;
}

std::optional<std::string> GameClient::ReceiveBytes(size_t count, int timeoutMs) {
    // One deadline covers every read, so many small arrivals cannot stretch the wait beyond
    // timeoutMs.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string bytes(count, '\0');
    size_t got = 0;
    while (m_socket >= 0 && got < count) {
        pollfd wait{m_socket, POLLIN, 0};
        int ready = ::poll(&wait, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // A return of 0 from poll is the time-out; a negative return other than EINTR is an error.
        if (ready <= 0) {
            return std::nullopt;
        }
        ssize_t read = ::recv(m_socket, bytes.data() + got, count - got, 0);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        // A return of 0 means the peer closed the connection before count bytes arrived.
        if (read <= 0) {
            return std::nullopt;
        }
        got += static_cast<size_t>(read);
    }
    // Reached only when no socket was open on entry.
    if (got < count) {
        return std::nullopt;
    }
    return bytes;
}

bool GameClient::WaitForClose(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char scratch[4096];
    while (m_socket >= 0) {
        pollfd wait{m_socket, POLLIN, 0};
        int ready = ::poll(&wait, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        ssize_t read = ::recv(m_socket, scratch, sizeof(scratch), 0);
        // A 0-byte read is an orderly close, and a hard error such as a reset also counts as
        // closed. Any data that arrives is discarded and the loop polls again.
        if (read == 0 || (read < 0 && errno != EINTR && errno != EAGAIN)) {
            return true;
        }
    }
    return false;
}

bool GameClient::ExchangePolicy(int timeoutMs) {
    std::string request = "<policy-file-request/>";
    request.push_back('\0');
    // The literal is 22 characters, so with the added NUL it is 23 bytes, equal to
    // PolicyRequestBytes.
    if (request.size() != PolicyRequestBytes || !SendBytes(request)) {
        return false;
    }
    std::optional<std::string> reply = ReceiveBytes(PolicyReplyBytes, timeoutMs);
    if (!reply) {
        return false;
    }
    // The expected reply is a little-endian 16-bit length, the policy XML and a NUL. The XML is
    // 108 bytes, so 2 + 108 + 1 = 111 bytes, equal to PolicyReplyBytes.
    std::string expected;
    expected.push_back(static_cast<char>(PolicyXml.size() & 0xFF));
    expected.push_back(static_cast<char>(PolicyXml.size() >> 8));
    expected.append(PolicyXml);
    expected.push_back('\0');
    return *reply == expected;
}

bool GameClient::Handshake(int timeoutMs) {
    if (!SendBytes(ClientTag)) {
        return false;
    }
    // Reads exactly as many bytes as Greeting has and compares them with it.
    std::optional<std::string> greeting = ReceiveBytes(Greeting.size(), timeoutMs);
    return greeting && *greeting == Greeting;
}

bool GameClient::SetAddresses(std::string_view localAddress, std::string_view resourceAddress) {
    return SendBytes(SetAddressesPacket(localAddress, resourceAddress));
}

bool GameClient::RequestFile(int32_t word1, int32_t word2, int32_t word3, std::string_view tag,
                             std::string_view name) {
    return SendBytes(GetFilePacket(word1, word2, word3, tag, name));
}

std::optional<FileReply> GameClient::ReceiveFileReply(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Header and body share one deadline, so the body gets only the time the header left.
    std::optional<std::string> header = ReceiveBytes(PacketHeaderBytes, timeoutMs);
    if (!header) {
        return std::nullopt;
    }
    // The body length is the little-endian 32-bit value in header bytes 4 to 7. It counts the
    // command byte and the fields but not the 8-byte header.
    size_t bodyBytes = static_cast<uint8_t>((*header)[4]) |
                       static_cast<size_t>(static_cast<uint8_t>((*header)[5])) << 8 |
                       static_cast<size_t>(static_cast<uint8_t>((*header)[6])) << 16 |
                       static_cast<size_t>(static_cast<uint8_t>((*header)[7])) << 24;
    std::optional<std::string> body = ReceiveBytes(bodyBytes, MillisecondsLeft(deadline));
    if (!body) {
        return std::nullopt;
    }
    // ParseFileReply expects the whole packet, so the header is joined back in front of the body.
    std::string packet = *header + *body;
    return ParseFileReply(reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
}

std::optional<FileReply> GameClient::GetFile(std::string_view name, int timeoutMs) {
    // Each call reserves three consecutive words: the first call uses 1, 2, 3 with tag t1, the
    // next 4, 5, 6 with tag t4. The counter advances even when the request fails.
    int32_t word = m_nextWord;
    m_nextWord += 3;
    std::string tag = "t" + std::to_string(word);
    if (!RequestFile(word, word + 1, word + 2, tag, name)) {
        return std::nullopt;
    }
    std::optional<FileReply> reply = ReceiveFileReply(timeoutMs);
    // A reply whose words or tag do not echo this request counts as a failure, so a stale reply to
    // an earlier request is rejected.
    if (!reply || reply->word1 != word || reply->word2 != word + 1 || reply->word3 != word + 2 ||
        reply->tag != tag) {
        return std::nullopt;
    }
    return reply;
}

}  // namespace gameclient

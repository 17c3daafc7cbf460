/*
 * Runs a closed-loop benchmark over loopback in which each connection has exactly one request in
 * flight. RunLoad connects every connection (and, for the session protocol, performs the
 * handshake), spreads their starting points over the file list and then polls all sockets
 * together. Received bytes go to the connection's ReplyReader, which splits a reply into a head,
 * parsed by the protocol subclass, and content that is only counted. Each whole reply is checked
 * against the expected file size, timed if it falls in the measuring window, and followed by the
 * next request until the window or the request cap ends the run, after which the connections
 * drain.
 */
#include "LoadGenerator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "GameWire.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// One receive buffer of this size is shared by all connections; larger replies are consumed over
// several reads.
constexpr size_t ReceiveChunkBytes = 262144;

// memcpy avoids an unaligned access; the four bytes are read in host byte order.
uint32_t LoadUint32(const uint8_t* bytes) {
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

// Reads one reply at a time from the stream: keeps only the bytes before the content, counts the
// content through without copying it. Protocol specific.
class ReplyReader {
public:
    virtual ~ReplyReader() = default;

    // Resets the reader for the next reply; size is the file size that reply must announce and
    // carry.
    void Expect(size_t size) {
        m_head.clear();
        m_contentLeft = 0;
        m_inContent = false;
        m_expectedSize = size;
        m_ok = true;
    }

    // Consumes bytes of data; returns how many, and sets whole once the reply has ended.
    size_t Consume(const char* data, size_t size, bool& whole) {
        whole = false;
        size_t used = 0;
        while (used < size && !whole) {
            if (m_inContent) {
                size_t take = std::min(m_contentLeft, size - used);
                m_contentLeft -= take;
                used += take;
            } else {
                m_head.push_back(data[used++]);
                if (HeadComplete()) {
                    m_inContent = true;
                }
            }
            whole = m_inContent && m_contentLeft == 0;
        }
        return used;
    }

    bool Ok() const { return m_ok; }

protected:
    // Decides from m_head whether the part before the content is complete; then sets
    // m_contentLeft and clears m_ok when the reply is not the expected one.
    virtual bool HeadComplete() = 0;

    std::string m_head;
    size_t m_contentLeft = 0;
    size_t m_expectedSize = 0;
    bool m_ok = true;

private:
    bool m_inContent = false;
};

class SessionReplyReader : public ReplyReader {
protected:
    // The head length depends on the tag length. For a tag of 5 bytes the status byte sits at
    // TagAt + 8 and the head is complete at TagAt + 13 bytes; everything after it is content.
    bool HeadComplete() override {
        // Magic, length, command, three words, tag (count, bytes, zero), status, size.
        constexpr size_t TagAt = gameclient::PacketHeaderBytes + 1 + 12;
        if (m_head.size() < TagAt + 2) {
            return false;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(m_head.data());
        // Little-endian 16-bit length: bytes 0x05 0x00 give 5.
        size_t tagBytes = bytes[TagAt] | static_cast<size_t>(bytes[TagAt + 1]) << 8;
        size_t statusAt = TagAt + 2 + tagBytes + 1;
        if (m_head.size() < statusAt + 5) {
            return false;
        }
        // The length word at offset 4 counts the bytes after the packet header, so total is the
        // size of the whole packet.
        size_t total = gameclient::PacketHeaderBytes + LoadUint32(bytes + 4);
        m_contentLeft = total - (statusAt + 5);
        // Accepted only when the magic matches, the status byte is zero, the size word equals the
        // expected size and the remaining content is exactly that size.
        m_ok = LoadUint32(bytes) == gameclient::PacketMagic && bytes[statusAt] == 0 &&
               LoadUint32(bytes + statusAt + 1) == m_expectedSize &&
               m_contentLeft == m_expectedSize;
        return true;
    }
};

class HttpReplyReader : public ReplyReader {
protected:
    bool HeadComplete() override {
        // Checked after every byte, so the head ends at the first blank line.
        if (m_head.size() < 4 || m_head.compare(m_head.size() - 4, 4, "\r\n\r\n") != 0) {
            return false;
        }
        // Without a Content-Length header the content is taken as zero, so the reply is whole at
        // once and is ok only when zero bytes were expected; 16 is the length of the header name
        // with its colon and space.
        size_t lengthAt = m_head.find("Content-Length: ");
        m_contentLeft = lengthAt == std::string::npos
                            ? 0
                            : std::strtoul(m_head.c_str() + lengthAt + 16, nullptr, 10);
        m_ok = m_head.compare(0, 12, "HTTP/1.1 200") == 0 && m_contentLeft == m_expectedSize;
        return true;
    }
};

// nextFile moves cyclically through the list, word goes up by one per request and fills all three
// words of a session packet, sentAt times the outstanding request, and done marks a connection
// that has stopped.
struct Connection {
    int socket = -1;
    size_t nextFile = 0;
    int32_t word = 0;
    std::unique_ptr<ReplyReader> reader;
    Clock::time_point sentAt;
    bool done = false;
};

// TCP_NODELAY sends small requests without delay; the returned socket stays blocking.
int ConnectLoopback(int port) {
    int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int noDelay = 1;
    ::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(handle);
        return -1;
    }
    return handle;
}

// Loops over partial sends and retries after EINTR; MSG_NOSIGNAL turns a closed peer into an error
// instead of SIGPIPE.
bool SendAll(int socket, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t put = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        sent += static_cast<size_t>(put);
    }
    return true;
}

std::string Request(Protocol protocol, const BenchFile& file, int32_t word) {
    if (protocol == Protocol::Http) {
        return "GET /" + file.name + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    }
    return gameclient::GetFilePacket(word, word, word, "b", file.name);
}

// Blocking exchange done once per session connection before any request is sent.
bool Handshake(int socket) {
    if (!SendAll(socket, std::string(gameclient::ClientTag))) {
        return false;
    }
    char greeting[4];
    size_t got = 0;
    while (got < sizeof(greeting)) {
        ssize_t read = ::recv(socket, greeting + got, sizeof(greeting) - got, 0);
        if (read <= 0) {
            return false;
        }
        got += static_cast<size_t>(read);
    }
    return std::string_view(greeting, 4) == gameclient::Greeting;
}

}  // namespace

LoadResult RunLoad(const LoadSettings& settings, const std::vector<BenchFile>& files) {
    LoadResult result;
    std::vector<Connection> connections(static_cast<size_t>(settings.connections));
    for (size_t i = 0; i < connections.size(); ++i) {
        Connection& connection = connections[i];
        if (settings.protocol == Protocol::Http) {
            connection.reader = std::make_unique<HttpReplyReader>();
        } else {
            connection.reader = std::make_unique<SessionReplyReader>();
        }
        connection.socket = ConnectLoopback(settings.port);
        // The first connect or handshake failure ends the run at once with one error and no
        // measurements.
        if (connection.socket < 0 ||
            (settings.protocol == Protocol::Session && !Handshake(connection.socket))) {
            ++result.errors;
            return result;
        }
        // Staggers the starting files: 4 connections over 10 files start at files 0, 2, 5 and 7.
        connection.nextFile = i * files.size() / connections.size();
    }

    auto start = Clock::now();
    // Replies completing before measureFrom are warmup and are not recorded; end closes the
    // measuring window.
    auto measureFrom = start + std::chrono::milliseconds(settings.warmupMs);
    auto end = measureFrom + std::chrono::milliseconds(settings.durationMs);
    // Resets the reader before sending, so a fast reply is parsed against the new expected size;
    // the index advances first, so the next call asks for the following file.
    auto sendNext = [&](Connection& connection) {
        const BenchFile& file = files[connection.nextFile];
        connection.nextFile = (connection.nextFile + 1) % files.size();
        connection.reader->Expect(file.size);
        connection.sentAt = Clock::now();
        return SendAll(connection.socket, Request(settings.protocol, file, ++connection.word));
    };
    for (Connection& connection : connections) {
        sendNext(connection);
    }

    std::vector<pollfd> waits(connections.size());
    std::string chunk(ReceiveChunkBytes, '\0');
    bool stopping = false;
    auto lastMeasured = measureFrom;
    // Counts connections that still owe a reply; it falls to zero once each has answered after
    // stopping, or at once on a receive error.
    size_t outstanding = connections.size();
    while (outstanding > 0) {
        for (size_t i = 0; i < connections.size(); ++i) {
            waits[i] = {connections[i].done ? -1 : connections[i].socket, POLLIN, 0};
        }
        // A second with no ready socket, or a poll error, counts as one error and ends the run.
        if (::poll(waits.data(), waits.size(), 1000) <= 0) {
            ++result.errors;
            break;
        }
        for (size_t i = 0; i < connections.size(); ++i) {
            // Entries with fd -1 come back with revents 0, so finished connections are skipped.
            if ((waits[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            Connection& connection = connections[i];
            ssize_t read = ::recv(connection.socket, chunk.data(), chunk.size(), 0);
            // A peer close or receive error on any one connection ends the whole run.
            if (read <= 0) {
                ++result.errors;
                outstanding = 0;
                break;
            }
            bool whole = false;
            size_t used =
                connection.reader->Consume(chunk.data(), static_cast<size_t>(read), whole);
            if (!whole) {
                continue;
            }
            // One request is outstanding per connection, so nothing may follow its reply.
            bool ok = connection.reader->Ok() && used == static_cast<size_t>(read);
            auto now = Clock::now();
            // Replies during warmup or after stopping are neither counted nor timed, and their
            // check result is not recorded either.
            if (now >= measureFrom && !stopping) {
                ++result.requests;
                lastMeasured = now;
                result.errors += ok ? 0 : 1;
                result.latenciesUs.push_back(
                    std::chrono::duration<double, std::micro>(now - connection.sentAt).count());
            }
            // Once set, stopping stays set; each connection then retires at its next whole reply
            // instead of sending again. maxRequests is compared with measured requests only.
            stopping = stopping || now >= end || result.requests >= settings.maxRequests;
            if (stopping) {
                --outstanding;
                connection.done = true;
                continue;
            }
            sendNext(connection);
        }
    }
    // Measured from the end of warmup to the last recorded reply, not to the end of the run; zero
    // when nothing was measured.
    result.seconds = std::chrono::duration<double>(lastMeasured - measureFrom).count();
    for (Connection& connection : connections) {
        ::close(connection.socket);
    }
    // Sorted so the caller can take percentiles by index.
    std::sort(result.latenciesUs.begin(), result.latenciesUs.end());
    return result;
}

}  // namespace bench

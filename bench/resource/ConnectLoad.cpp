/*
 * Drives two connection-load scenarios against a session server on loopback. RunConnectBurst opens
 * all its sockets non-blocking at once and moves each through its own steps (connecting, tag sent,
 * greeting partly read, done) in a single poll loop. RunConnectStorm runs a thread that connects
 * and closes while the calling thread probes with blocking connects and a full tag-and-greeting
 * exchange. Both build their address with Loopback and time everything from a steady clock.
 */
#include "ConnectLoad.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <thread>

#include "GameWire.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

double MicrosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// State of one burst socket: tagSent switches the polled event from POLLOUT (connect finished) to
// POLLIN, greetingBytes adds up greeting bytes over several polls, and done takes the socket out
// of polling.
struct BurstConnection {
    int socket = -1;
    bool tagSent = false;
    size_t greetingBytes = 0;
    bool done = false;
};

// Blocking connect; -1 on failure.
int Connect(const sockaddr_in& address) {
    int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        return -1;
    }
    if (::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(handle);
        return -1;
    }
    return handle;
}

// Sends the client tag, then reads exactly four bytes and compares them with the greeting; a
// timeout, receive error, peer close or any other four bytes gives false.
bool GreetingArrives(int socket, int timeoutMs) {
    if (::send(socket, gameclient::ClientTag.data(), gameclient::ClientTag.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(gameclient::ClientTag.size())) {
        return false;
    }
    char greeting[4];
    size_t got = 0;
    while (got < sizeof(greeting)) {
        pollfd wait{socket, POLLIN, 0};
        // The timeout restarts on each poll, so a greeting arriving one byte at a time may take up
        // to four timeouts in all.
        if (::poll(&wait, 1, timeoutMs) <= 0) {
            return false;
        }
        ssize_t read = ::recv(socket, greeting + got, sizeof(greeting) - got, 0);
        if (read <= 0) {
            return false;
        }
        got += static_cast<size_t>(read);
    }
    return std::string_view(greeting, 4) == gameclient::Greeting;
}

}  // namespace

BurstResult RunConnectBurst(int port, int count, int timeoutMs) {
    BurstResult result;
    sockaddr_in address = Loopback(port);
    std::vector<BurstConnection> connections(static_cast<size_t>(count));
    auto start = Clock::now();
    for (BurstConnection& connection : connections) {
        connection.socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // A non-blocking connect normally returns EINPROGRESS; only other errors, or a failed
        // socket(), count as an immediate failure, and those connections are marked done so they
        // are never polled.
        if (connection.socket < 0 ||
            (::connect(connection.socket, reinterpret_cast<const sockaddr*>(&address),
                       sizeof(address)) != 0 &&
             errno != EINPROGRESS)) {
            connection.done = true;
            ++result.failed;
        }
    }
    auto deadline = start + std::chrono::milliseconds(timeoutMs);
    std::vector<pollfd> waits(connections.size());
    // open counts connections still in progress; the loop ends when it reaches zero or at the
    // deadline.
    int open = count - result.failed;
    while (open > 0 && Clock::now() < deadline) {
        for (size_t i = 0; i < connections.size(); ++i) {
            const BurstConnection& connection = connections[i];
            short events = connection.tagSent ? POLLIN : POLLOUT;
            // An fd of -1 makes poll ignore the entry, so finished connections stay in the array
            // without being watched.
            waits[i] = {connection.done ? -1 : connection.socket, events, 0};
        }
        // The 100 ms timeout lets the deadline be rechecked even when no socket is ready; a poll
        // error ends the loop.
        if (::poll(waits.data(), waits.size(), 100) < 0) {
            break;
        }
        for (size_t i = 0; i < connections.size(); ++i) {
            BurstConnection& connection = connections[i];
            if (connection.done || waits[i].revents == 0) {
                continue;
            }
            bool failed = (waits[i].revents & (POLLERR | POLLHUP)) != 0;
            // POLLOUT on a connecting socket means the connect completed, so the tag goes out
            // once; tagSent is set even after a short send because failed then retires the
            // connection.
            if (!failed && !connection.tagSent) {
                failed = ::send(connection.socket, gameclient::ClientTag.data(),
                                gameclient::ClientTag.size(),
                                MSG_NOSIGNAL) != static_cast<ssize_t>(gameclient::ClientTag.size());
                connection.tagSent = true;
            } else if (!failed) {
                char greeting[4];
                // Reads no more than the bytes still missing, so nothing past the greeting is
                // taken; here the greeting is only counted, not compared.
                ssize_t read = ::recv(connection.socket, greeting, 4 - connection.greetingBytes, 0);
                failed = read <= 0;
                connection.greetingBytes += failed ? 0 : static_cast<size_t>(read);
                if (connection.greetingBytes == 4) {
                    connection.done = true;
                    ++result.answered;
                    --open;
                    // Overwritten at each completed greeting, so it ends as the time of the last
                    // one answered.
                    result.seconds = MicrosecondsSince(start) / 1e6;
                }
            }
            if (failed) {
                connection.done = true;
                ++result.failed;
                --open;
            }
        }
    }
    // Connections still waiting at the deadline count as failed, so answered plus failed equals
    // count.
    result.failed += open;
    for (BurstConnection& connection : connections) {
        if (connection.socket >= 0) {
            ::close(connection.socket);
        }
    }
    return result;
}

StormResult RunConnectStorm(int port, uint64_t stormConnects, int durationMs, int probeIntervalMs) {
    StormResult result;
    sockaddr_in address = Loopback(port);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> connects{0};
    auto deadline = Clock::now() + std::chrono::milliseconds(durationMs);
    std::thread storm([&] {
        // Stops at the deadline, after stormConnects successful connect-close cycles, or when the
        // main thread sets stop; failed connects are not counted and are retried at once.
        while (!stop.load() && connects.load() < stormConnects && Clock::now() < deadline) {
            int handle = Connect(address);
            if (handle >= 0) {
                ::close(handle);
                connects.fetch_add(1);
            }
        }
    });
    while (Clock::now() < deadline && connects.load() < stormConnects) {
        std::this_thread::sleep_for(std::chrono::milliseconds(probeIntervalMs));
        auto start = Clock::now();
        // Both timings share this start, so the greeting time includes the connect.
        int probe = Connect(address);
        if (probe < 0) {
            ++result.probeFailures;
            // A failed connect records a failure and moves to the next probe with no timing.
            continue;
        }
        result.probeConnectUs.push_back(MicrosecondsSince(start));
        if (GreetingArrives(probe, 5000)) {
            result.probeGreetingUs.push_back(MicrosecondsSince(start));
        } else {
            ++result.probeFailures;
        }
        ::close(probe);
    }
    stop = true;
    storm.join();
    result.stormConnects = connects.load();
    // Sorted so the caller can read percentiles by index.
    std::sort(result.probeConnectUs.begin(), result.probeConnectUs.end());
    std::sort(result.probeGreetingUs.begin(), result.probeGreetingUs.end());
    return result;
}

}  // namespace bench

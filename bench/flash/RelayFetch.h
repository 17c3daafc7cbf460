#pragma once

// Shared parts of the relay figures: a bulk TCP server, and the same fetch made over plain TCP
// and through the relay by a WebSocket client, each on a thread of its own.
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace relaybench {

constexpr int FetchBytes = 4 * 1024 * 1024;
constexpr int FetchTimeoutMs = 60000;

double Median(std::vector<double> values);

// Sends FetchBytes to every connection, then closes it; on its own thread with blocking sockets.
class BulkServer {
public:
    BulkServer();
    ~BulkServer();
    uint16_t Port() const { return m_port; }

private:
    std::string m_bytes;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
};

// The least any relay adds here: a blocking TCP-to-TCP copier on its own thread, one connection at
// a time, carrying the target's bytes to the client.
class CopyingProxy {
public:
    explicit CopyingProxy(uint16_t target);
    ~CopyingProxy();
    uint16_t Port() const { return m_port; }

private:
    int m_listener = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
};

constexpr char CopyingProxyThreadName[] = "tcp-copier";

// Runs one fetch on a thread of its own, as the page is another process in the product: the
// relay's thread and the client's do not share an event loop. Adds the client's CPU time to
// cpuMs.
double OnClientThread(const std::function<double()>& fetch, double& cpuMs);

// CPU time so far of this process's threads of that name, and of the calling thread. Unlike
// elapsed time, these hardly change with the load that other work puts on the machine.
double ThreadCpuMs(const QString& name);
double ThisThreadCpuMs();

// Milliseconds for FetchBytes from the bulk server, -1 when fewer arrived.
double PlainTcpFetchMs(uint16_t port);
double RelayFetchMs(const QString& address);

}  // namespace relaybench

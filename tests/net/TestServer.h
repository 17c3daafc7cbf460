/*
 * Provides a test server on loopback that binds an ephemeral port and asks a factory for each
 * connection object. It attaches the accepted socket and peer address to that object. It also
 * counts accepts and periodic cycles for tests to wait on.
 */
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <functional>

#include "net/CustomServerSocket.h"

namespace nettest {

// Server on an ephemeral loopback port whose connections come from a factory.
class TestServer : public hoplib::inet::socket::CCustomServerSocket {
public:
    using Factory = std::function<hoplib::inet::socket::CCustomServerClientSocket*()>;

    explicit TestServer(Factory factory) : m_factory(std::move(factory)) {
        SetServiceName(L"Test");
    }
    // Stopping here shuts down the listener and its connections before the factory and the
    // counters are destroyed.
    ~TestServer() override { Stop(); }

    // The bound port, or 0 when Start failed.
    int StartOnLoopback() {
        SetListenHost(L"127.0.0.1");
        // Port 0 lets the system choose a free port, which BoundPort then reports.
        SetPort(0);
        return Start() ? BoundPort() : 0;
    }

    hoplib::inet::socket::CCustomServerClientSocket* CreateClientSocket(
        int socketHandle, const sockaddr_in& peer) override {
        auto* client = m_factory();
        // The connection takes over the accepted socket handle before its peer address is
        // recorded.
        client->Attach(socketHandle);
        client->SetPeerAddress(peer);
        return client;
    }
    void OnClientAccepted(hoplib::inet::socket::CCustomServerClientSocket*) override {
        ++acceptedCount;
    }
    // Counted so that tests can wait for a number of server cycles to pass.
    void OnPeriodic() override { ++cycleCount; }

    std::atomic<int> acceptedCount{0};
    std::atomic<int> cycleCount{0};

private:
    Factory m_factory;
};

}  // namespace nettest

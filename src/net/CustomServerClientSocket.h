#pragma once

#include <netinet/in.h>

#include <string>

#include "net/CustomWorkSocket.h"

namespace hoplib::inet::socket {

// One accepted connection of a CCustomServerSocket.
class CCustomServerClientSocket : public CCustomWorkSocket {
public:
    static constexpr uint64_t IdleTimeoutMs = 30000;

    // The work cycle, then OnIdleTimeout while the connection has been idle 30 s or more.
    void Run() override;
    // The second half of Run, after ReceiveAndProcess: SendQueued, then the idle check.
    void SendAndCheckIdle();
    virtual void OnIdleTimeout() {}

    // Stores the address, its "%d.%d.%d.%d" text and the port in host order.
    void SetPeerAddress(const sockaddr_in& peer);
    const sockaddr_in& PeerAddress() const { return m_peerAddress; }
    const std::wstring& PeerAddressText() const { return m_peerAddressText; }
    int PeerPort() const { return m_peerPort; }

private:
    sockaddr_in m_peerAddress{};
    std::wstring m_peerAddressText;
    int m_peerPort = 0;
};

}  // namespace hoplib::inet::socket

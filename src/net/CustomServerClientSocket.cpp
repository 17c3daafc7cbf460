/*
 * Runs one accepted connection's work cycle (receive and process, then send and an idle check
 * against IdleTimeoutMs) and records the peer's address text and port.
 */
#include "net/CustomServerClientSocket.h"

#include <arpa/inet.h>

#include <cwchar>

namespace hoplib::inet::socket {

void CCustomServerClientSocket::Run() {
    ReceiveAndProcess();
    SendAndCheckIdle();
}

void CCustomServerClientSocket::SendAndCheckIdle() {
    SendQueued();
    if (IsConnected() && Now() >= LastActivityTick() + IdleTimeoutMs) {
        OnIdleTimeout();
    }
}

void CCustomServerClientSocket::SetPeerAddress(const sockaddr_in& peer) {
    m_peerAddress = peer;
    // s_addr is in network order, so its bytes in memory already run from the first octet to the
    // last on any host.
    const auto* octets = reinterpret_cast<const uint8_t*>(&peer.sin_addr.s_addr);
    wchar_t text[128];
    std::swprintf(text, 128, L"%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]);
    m_peerAddressText = text;
    m_peerPort = ntohs(peer.sin_port);
}

}  // namespace hoplib::inet::socket

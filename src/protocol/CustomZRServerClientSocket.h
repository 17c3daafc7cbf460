#pragma once

#include <cstdint>
#include <string>

#include "net/CustomServerClientSocket.h"
#include "protocol/PacketReader.h"

namespace service {

// Connection speaking the game movie's protocol: optional policy exchange, client tag, then
// framed packets whose command and body go to DispatchCommand.
class CCustomZRServerClientSocket : public hoplib::inet::socket::CCustomServerClientSocket {
public:
    static constexpr const wchar_t* HandshakenPeerLabel = L"Swf Client";

    // Also forgets the handshake.
    void NotifyDisconnected() override;
    void ProcessRecvData(hoplib::inet::socket::CRecvBuffer& buffer) override;

    // Runs on the data thread; may queue replies at once.
    virtual void DispatchCommand(uint8_t command, CPacketReader& reader) = 0;
    // tag points at the first four bytes received.
    virtual bool CheckClientTag(const uint8_t* tag) = 0;
    virtual void OnHandshake() {}

    bool IsHandshaken() const { return m_handshaken; }
    const std::wstring& PeerLabel() const { return m_peerLabel; }

private:
    // Returns false when the connection was closed by the tag check.
    bool ProcessBeforeHandshake(hoplib::inet::socket::CRecvBuffer& buffer);
    void ProcessPackets(hoplib::inet::socket::CRecvBuffer& buffer);
    void QueuePolicyReply();

    bool m_handshaken = false;
    std::wstring m_peerLabel;
};

}  // namespace service

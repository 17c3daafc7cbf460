/*
 * Turns the game movie's byte stream into commands. Before the handshake, a buffer of exactly
 * PolicyRequestBytes gets the policy reply, and otherwise the first four bytes must pass
 * CheckClientTag. After the handshake, framed packets are cut out of the buffer and each command
 * byte and body reader go to DispatchCommand. m_handshaken decides which phase ProcessRecvData
 * runs, and NotifyDisconnected resets it together with the peer label. Each path through
 * ProcessRecvData ends with HandOverBuffers, after consuming the bytes it has used.
 */
#include "protocol/CustomZRServerClientSocket.h"

#include <cstring>

#include "protocol/PacketWriter.h"
#include "protocol/SessionProtocol.h"
#include "support/Log.h"

namespace service {

using hoplib::inet::socket::CRecvBuffer;

namespace {

// Reads the least significant byte first, so bytes 01 02 03 04 give 0x04030201; the caller must
// ensure four bytes are readable.
uint32_t ReadLittleEndian32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Offset of the first magic after the start, or 0 when none fits in the data.
size_t FindMagicAfterStart(const uint8_t* data, size_t length) {
    // Starts at 1 because offset 0 is already known not to hold the magic, so 0 can mean "none
    // found". With length 10, offsets 1 to 6 are tried.
    for (size_t offset = 1; offset + 4 <= length; ++offset) {
        if (ReadLittleEndian32(data + offset) == PacketMagic) {
            return offset;
        }
    }
    return 0;
}

}  // namespace

void CCustomZRServerClientSocket::NotifyDisconnected() {
    CCustomServerClientSocket::NotifyDisconnected();
    // Cleared after the base class has run, so a reconnect starts again with the policy request or
    // tag check.
    m_handshaken = false;
    m_peerLabel.clear();
}

void CCustomZRServerClientSocket::ProcessRecvData(CRecvBuffer& buffer) {
    if (!IsConnected()) {
        // Bytes arriving on a closed connection are dropped unread.
        buffer.ConsumeAll();
        HandOverBuffers();
        return;
    }
    if (buffer.UnconsumedLength() == 0) {
        HandOverBuffers();
        return;
    }
    if (!m_handshaken && !ProcessBeforeHandshake(buffer)) {
        return;
    }
    ProcessPackets(buffer);
}

bool CCustomZRServerClientSocket::ProcessBeforeHandshake(CRecvBuffer& buffer) {
    size_t available = buffer.UnconsumedLength();
    // Only a buffer of exactly this size counts as the policy request. The connection stays
    // unhandshaken, so the client tag can still follow.
    if (available == PolicyRequestBytes) {
        hoplib::Log(hoplib::LogLevelProgress, L"Send policy datasize= %d",
                    static_cast<int>(PolicyRequestBytes));
        QueuePolicyReply();
        buffer.Consume(PolicyRequestBytes);
        HandOverBuffers();
        return false;
    }
    // With fewer than four bytes this returns true, and ProcessPackets then finds no full header
    // and only hands the buffers over, so the next call sees these bytes again.
    if (available < ClientTagBytes) {
        return true;
    }
    if (!CheckClientTag(buffer.Unconsumed())) {
        hoplib::Log(hoplib::LogLevelProgress, L"check 失败，关闭");
        Close();
        HandOverBuffers();
        return false;
    }
    // The tag is consumed and true is returned, so packets that arrived in the same buffer are
    // parsed in this same call.
    m_handshaken = true;
    m_peerLabel = HandshakenPeerLabel;
    buffer.Consume(ClientTagBytes);
    OnHandshake();
    return true;
}

void CCustomZRServerClientSocket::ProcessPackets(CRecvBuffer& buffer) {
    // A header is the magic followed by a 32-bit body length; the body starts with the command
    // byte.
    while (buffer.UnconsumedLength() >= PacketHeaderBytes) {
        size_t available = buffer.UnconsumedLength();
        if (ReadLittleEndian32(buffer.Unconsumed()) != PacketMagic) {
            size_t skipped = FindMagicAfterStart(buffer.Unconsumed(), available);
            if (skipped == 0) {
                // The last three bytes could still begin a header.
                buffer.Consume(available - 3);
                HandOverBuffers();
                hoplib::Log(hoplib::LogLevelError,
                            L"%ls recv invalid server data, proto header can not be found",
                            m_peerLabel.c_str());
                return;
            }
            buffer.Consume(skipped);
            hoplib::Log(hoplib::LogLevelError,
                        L"%ls recv invalid server data, proto header refound after %d bytes",
                        m_peerLabel.c_str(), static_cast<int>(skipped));
            available -= skipped;
            // After skipping to the magic, the rest may be too short for a header, so the loop
            // waits for more data.
            if (available < PacketHeaderBytes) {
                break;
            }
        }
        // Held as 64 bits so that PacketHeaderBytes + bodyLength below cannot wrap.
        uint64_t bodyLength = ReadLittleEndian32(buffer.Unconsumed() + 4);
        if (bodyLength > MaxPacketBodyBytes) {
            hoplib::Log(hoplib::LogLevelError,
                        L"%ls recv invalid server packet, packet size too large(%u), closed",
                        m_peerLabel.c_str(), static_cast<unsigned>(bodyLength));
            Close();
            HandOverBuffers();
            return;
        }
        // The whole packet must be buffered before anything of it is consumed.
        if (available < PacketHeaderBytes + bodyLength) {
            break;
        }
        const uint8_t* body = buffer.Unconsumed() + PacketHeaderBytes;
        buffer.Consume(PacketHeaderBytes + bodyLength);
        // An empty body has no command byte, so the packet is consumed and skipped.
        if (bodyLength == 0) {
            hoplib::Log(hoplib::LogLevelError,
                        L"%ls recv invalid server packet, packet size to few(%d)",
                        m_peerLabel.c_str(), 0);
            continue;
        }
        // A body length of 5 gives command body[0] and a reader over the next 4 bytes.
        CPacketReader reader(body + 1, body + bodyLength);
        DispatchCommand(body[0], reader);
    }
    HandOverBuffers();
}

void CCustomZRServerClientSocket::QueuePolicyReply() {
    uint8_t reply[PolicyReplyBytes];
    // Two-byte little-endian length, then the XML, then a zero byte: 108 gives bytes 108, 0, and
    // the reply is 111 bytes long.
    reply[0] = static_cast<uint8_t>(PolicyXml.size());
    reply[1] = static_cast<uint8_t>(PolicyXml.size() >> 8);
    std::memcpy(reply + 2, PolicyXml.data(), PolicyXml.size());
    reply[PolicyReplyBytes - 1] = 0;
    // Sent raw, without the packet header.
    QueueRawBytes(*this, reply, sizeof(reply));
}

}  // namespace service

/*
 * Builds outgoing packets in the session protocol's framing. BeginPacket allocates from the pool
 * and writes the magic, a zero length placeholder and the command byte. The Write functions append
 * to the packet, and EndPacket patches the real body length at LengthFieldOffset and queues the
 * packet on its owner. A packet from BeginPacket must reach EndPacket or DiscardPacket.
 */
#include "protocol/PacketWriter.h"

#include <algorithm>

#include "protocol/SessionProtocol.h"

namespace service {

namespace {

// The length field follows the four-byte magic.
constexpr size_t LengthFieldOffset = 4;
constexpr size_t MaxStringBytes = 65535;

void AppendLittleEndian32(CDataPacket* packet, uint32_t value) {
    uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    packet->Append(bytes, sizeof(bytes));
}

}  // namespace

CDataPacket* BeginPacket(CSendPacketPool& pool, uint8_t command) {
    CDataPacket* packet = pool.AllocPacket();
    AppendLittleEndian32(packet, PacketMagic);
    AppendLittleEndian32(packet, 0);
    packet->Append(&command, 1);
    return packet;
}

void WriteInt32(CDataPacket* packet, int32_t value) {
    AppendLittleEndian32(packet, static_cast<uint32_t>(value));
}

void WriteByte(CDataPacket* packet, uint8_t value) {
    packet->Append(&value, 1);
}

void WriteBytes(CDataPacket* packet, const void* data, size_t count) {
    packet->Append(data, count);
}

void WriteString(CDataPacket* packet, std::string_view text) {
    size_t count = std::min(text.size(), MaxStringBytes);
    // Reserves the count, the two length bytes and the terminator in one step.
    packet->Reserve(packet->Size() + 2 + count + 1);
    uint8_t length[2] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
    packet->Append(length, sizeof(length));
    packet->Append(text.data(), count);
    WriteByte(packet, 0);
}

void WriteInt32At(CDataPacket* packet, size_t offset, int32_t value) {
    auto bits = static_cast<uint32_t>(value);
    uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                        static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    packet->Overwrite(offset, bytes, sizeof(bytes));
}

void EndPacket(CDataPacket* packet) {
    // The length counts everything after the 8-byte header, including the command byte and any
    // pending file tail. BeginPacket plus one WriteInt32 gives size 13 and length 5; adding a
    // 1000-byte file tail gives 1005.
    auto bodyLength = static_cast<uint32_t>(
        packet->Size() + static_cast<size_t>(packet->FileTailPending()) - PacketHeaderBytes);
    WriteInt32At(packet, LengthFieldOffset, static_cast<int32_t>(bodyLength));
    packet->Owner()->QueuePacket(packet);
}

void DiscardPacket(CDataPacket* packet) {
    // Reset empties the packet first, so what QueuePacket receives carries no bytes.
    packet->Reset();
    packet->Owner()->QueuePacket(packet);
}

// Sent unframed, with no length to patch.
void QueueRawBytes(CSendPacketPool& pool, const void* data, size_t count) {
    CDataPacket* packet = pool.AllocPacket();
    packet->Append(data, count);
    pool.QueuePacket(packet);
}

}  // namespace service

#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/DataPacket.h"
#include "net/SendPacketPool.h"

namespace service {

using hoplib::inet::socket::CDataPacket;
using hoplib::inet::socket::CSendPacketPool;

// A packet from the pool holding the magic, room for the body length and the command byte.
CDataPacket* BeginPacket(CSendPacketPool& pool, uint8_t command);
void WriteInt32(CDataPacket* packet, int32_t value);
void WriteByte(CDataPacket* packet, uint8_t value);
void WriteBytes(CDataPacket* packet, const void* data, size_t count);
// u16 byte count, the bytes, a zero byte. Text longer than 65535 bytes is cut to that count so
// the count always matches the bytes that follow.
void WriteString(CDataPacket* packet, std::string_view text);
// Overwrites a 32-bit field written before, at offset from the start of the packet.
void WriteInt32At(CDataPacket* packet, size_t offset, int32_t value);
// Stores the body length (a file tail counts as part of the body) and queues the packet on its
// pool.
void EndPacket(CDataPacket* packet);
// Gives a packet back to its pool unsent.
void DiscardPacket(CDataPacket* packet);
// Queues bytes as they are, without a packet header (policy reply, greeting).
void QueueRawBytes(CSendPacketPool& pool, const void* data, size_t count);

}  // namespace service

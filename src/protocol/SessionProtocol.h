#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace service {

// Bytes spoken with the game movie on the local resource port. Integers are little-endian.
constexpr uint32_t PacketMagic = 0xCCEECCFF;
constexpr size_t PacketHeaderBytes = 8;
constexpr size_t PolicyRequestBytes = 23;
constexpr size_t ClientTagBytes = 4;
constexpr std::string_view ClientTag = "ZRQM";
constexpr std::string_view Greeting = "ZHZX";
constexpr std::string_view PolicyXml =
    "<?xml version=\"1.0\"?><cross-domain-policy><allow-access-from domain=\"*\" "
    "to-ports=\"*\"/></cross-domain-policy>";
static_assert(PolicyXml.size() == 108);
// u16 length, the XML, a zero byte.
constexpr size_t PolicyReplyBytes = 2 + PolicyXml.size() + 1;

// Largest packet body a peer may announce. A request is a few hundred bytes; a larger announced
// body would only make the connection buffer whatever the peer sends, so it is closed instead.
constexpr uint32_t MaxPacketBodyBytes = 64 * 1024;

constexpr uint8_t CommandSetAddresses = 1;
constexpr uint8_t CommandGetFile = 2;

}  // namespace service

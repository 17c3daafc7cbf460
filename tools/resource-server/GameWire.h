#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gameclient {

// The bytes a game client exchanges with the local resource server, written independently of the
// server's own code so that tests and benchmarks check it from the outside.
constexpr uint32_t PacketMagic = 0xCCEECCFF;
constexpr size_t PacketHeaderBytes = 8;
constexpr std::string_view ClientTag = "ZRQM";
constexpr std::string_view Greeting = "ZHZX";
constexpr size_t PolicyRequestBytes = 23;
constexpr size_t PolicyReplyBytes = 111;
constexpr std::string_view PolicyXml =
    "<?xml version=\"1.0\"?><cross-domain-policy><allow-access-from domain=\"*\" "
    "to-ports=\"*\"/></cross-domain-policy>";

constexpr uint8_t CommandSetAddresses = 1;
constexpr uint8_t CommandGetFile = 2;

void AppendInt32(std::string& out, int32_t value);
// u16 byte count, the bytes, a zero byte.
void AppendString(std::string& out, std::string_view text);
// Magic, body length, command byte, fields.
std::string Packet(uint8_t command, std::string_view fields);

std::string SetAddressesPacket(std::string_view localAddress, std::string_view resourceAddress);
std::string GetFilePacket(int32_t word1, int32_t word2, int32_t word3, std::string_view tag,
                          std::string_view name);

// The server's answer to a get-file request.
struct FileReply {
    int32_t word1 = 0;
    int32_t word2 = 0;
    int32_t word3 = 0;
    std::string tag;
    uint8_t status = 0;
    int32_t size = 0;
    // Status 0: the file's bytes. Status 1: the address that failed.
    std::string content;
    std::string failedAddress;
};

// Bytes one whole packet takes at the start of data, or 0 while it is incomplete.
size_t CompletePacketBytes(const uint8_t* data, size_t size);
// Decodes a whole file reply packet; empty when it is not one or is malformed.
std::optional<FileReply> ParseFileReply(const uint8_t* packet, size_t size);

}  // namespace gameclient

/*
 * Encodes and decodes the packets exchanged with the local resource server. A packet is a 32-bit
 * magic value, a 32-bit body length and a body that starts with a command byte, with integers
 * little-endian. A string is a 16-bit length, its bytes and a terminating zero. Builders append
 * fields to a string and wrap them with Packet. ParseFileReply checks the header, then walks the
 * body with FieldReader, whose reads never pass the end and only raise a failure flag that is
 * checked once after the last field.
 */
#include "GameWire.h"

#include <cstring>

namespace gameclient {
namespace {

// Little-endian load: the bytes 01 02 00 00 give 0x0201 = 513.
uint32_t LoadUint32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Reads fields of a reply body; any read past the end marks it failed.
class FieldReader {
public:
    FieldReader(const uint8_t* begin, const uint8_t* end) : m_position(begin), m_end(end) {}

    int32_t Int32() {
        if (Left() < 4) {
            m_failed = true;
            return 0;
        }
        uint32_t value = LoadUint32(m_position);
        m_position += 4;
        return static_cast<int32_t>(value);
    }
    uint8_t Byte() {
        if (Left() < 1) {
            m_failed = true;
            return 0;
        }
        return *m_position++;
    }
    // Needs the 2-byte length, that many bytes and a zero byte right after them. For example, 03
    // 00 'a' 'b' 'c' 00 gives "abc" and consumes 6 bytes.
    std::string String() {
        if (Left() < 2) {
            m_failed = true;
            return {};
        }
        size_t count = m_position[0] | static_cast<size_t>(m_position[1]) << 8;
        m_position += 2;
        // Checking the remaining length first keeps the test of the terminator at
        // m_position[count] inside the buffer.
        if (Left() < count + 1 || m_position[count] != 0) {
            m_failed = true;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(m_position), count);
        m_position += count + 1;
        return text;
    }
    std::string Bytes(size_t count) {
        if (Left() < count) {
            m_failed = true;
            return {};
        }
        std::string bytes(reinterpret_cast<const char*>(m_position), count);
        m_position += count;
        return bytes;
    }
    size_t Left() const { return static_cast<size_t>(m_end - m_position); }
    bool Failed() const { return m_failed; }

private:
    const uint8_t* m_position;
    const uint8_t* m_end;
    bool m_failed = false;
};

}  // namespace

void AppendInt32(std::string& out, int32_t value) {
    auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((bits >> shift) & 0xFF));
    }
}

void AppendString(std::string& out, std::string_view text) {
    // Only the low 16 bits of the size are written, so text of 65536 bytes or more does not
    // round-trip.
    out.push_back(static_cast<char>(text.size() & 0xFF));
    out.push_back(static_cast<char>((text.size() >> 8) & 0xFF));
    out.append(text);
    out.push_back('\0');
}

std::string Packet(uint8_t command, std::string_view fields) {
    std::string packet;
    AppendInt32(packet, static_cast<int32_t>(PacketMagic));
    // The body length counts the command byte plus the fields, so empty fields give a length of 1.
    AppendInt32(packet, static_cast<int32_t>(fields.size() + 1));
    packet.push_back(static_cast<char>(command));
    packet.append(fields);
    return packet;
}

std::string SetAddressesPacket(std::string_view localAddress, std::string_view resourceAddress) {
    std::string fields;
    AppendString(fields, localAddress);
    AppendString(fields, resourceAddress);
    return Packet(CommandSetAddresses, fields);
}

std::string GetFilePacket(int32_t word1, int32_t word2, int32_t word3, std::string_view tag,
                          std::string_view name) {
    std::string fields;
    AppendInt32(fields, word1);
    AppendInt32(fields, word2);
    AppendInt32(fields, word3);
    AppendString(fields, tag);
    AppendString(fields, name);
    return Packet(CommandGetFile, fields);
}

// Returns 0 for fewer than 8 bytes or while the body is still incomplete; for example, a header
// announcing 5 needs 13 bytes in total.
size_t CompletePacketBytes(const uint8_t* data, size_t size) {
    if (size < PacketHeaderBytes) {
        return 0;
    }
    size_t total = PacketHeaderBytes + LoadUint32(data + 4);
    return size >= total ? total : 0;
}

std::optional<FileReply> ParseFileReply(const uint8_t* packet, size_t size) {
    // A declared length that does not match size exactly is rejected before any field is parsed,
    // so a packet with trailing bytes or a truncated one fails here.
    if (size < PacketHeaderBytes + 1 || LoadUint32(packet) != PacketMagic ||
        PacketHeaderBytes + LoadUint32(packet + 4) != size ||
        packet[PacketHeaderBytes] != CommandGetFile) {
        return std::nullopt;
    }
    FieldReader reader(packet + PacketHeaderBytes + 1, packet + size);
    FileReply reply;
    reply.word1 = reader.Int32();
    reply.word2 = reader.Int32();
    reply.word3 = reader.Int32();
    reply.tag = reader.String();
    reply.status = reader.Byte();
    reply.size = reader.Int32();
    // Status 0 carries size bytes of content. Any other status carries a failed-address string
    // instead; size is still read, but it does not limit that string.
    if (reply.status == 0) {
        // The signed size is reinterpreted as unsigned, so a negative value becomes very large and
        // fails the length check in Bytes.
        reply.content = reader.Bytes(static_cast<uint32_t>(reply.size));
    } else {
        reply.failedAddress = reader.String();
    }
    // Fails when any read ran short or when bytes remain after the last field.
    if (reader.Failed() || reader.Left() != 0) {
        return std::nullopt;
    }
    return reply;
}

}  // namespace gameclient

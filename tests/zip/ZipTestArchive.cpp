/*
 * Writes ZIP archives byte by byte for the reader tests, and supplies the helpers the tests use to
 * patch them. BuildZip compresses each entry with DeflateRaw when its method is deflate. It writes
 * every local header with its name, local extra and data, then the central directory, then the end
 * record. It records where each record starts, so tests can later overwrite fields with Put16 and
 * Put32. All multi-byte fields are little-endian. ExactBuffer copies the finished bytes into a
 * heap block of their exact size.
 */
#include "ZipTestArchive.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace settings::test {

namespace {

// Low byte first, as ZIP's little-endian fields require.
void Append16(std::string& bytes, uint16_t value) {
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>(value >> 8));
}

void Append32(std::string& bytes, uint32_t value) {
    Append16(bytes, static_cast<uint16_t>(value & 0xFFFF));
    Append16(bytes, static_cast<uint16_t>(value >> 16));
}

// zlib's CRC-32 seeded with 0, taken over the uncompressed content.
uint32_t Crc(const std::string& content) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(content.data()),
                                       static_cast<uInt>(content.size())));
}

}  // namespace

std::string DeflateRaw(const std::string& content) {
    z_stream stream{};
    // Level 9 with window bits -15 gives a raw deflate stream without a zlib header or checksum,
    // which is the form a ZIP entry stores.
    if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    // deflateBound gives an upper size for the whole output, so a single Z_FINISH call is expected
    // to finish the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(content.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    // Cut to what was written. deflateEnd runs before the status check, so the stream is freed
    // even when it throws.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("deflate");
    }
    return out;
}

ZipTestArchive BuildZip(const std::vector<ZipTestEntry>& entries, uint32_t offsetBase,
                        const std::string& comment) {
    ZipTestArchive archive;
    std::string& bytes = archive.bytes;
    std::vector<std::string> packed;
    for (const ZipTestEntry& entry : entries) {
        // Stored content is copied as it is. packed keeps each entry's data so the central pass
        // can reuse its compressed size.
        packed.push_back(entry.method == Deflated ? DeflateRaw(entry.content) : entry.content);
        // Position of this local header, before offsetBase is added.
        archive.localHeaders.push_back(bytes.size());
        Append32(bytes, 0x04034B50);
        Append16(bytes, 20);
        Append16(bytes, 0);
        Append16(bytes, entry.method);
        Append32(bytes, entry.dosDateTime);
        Append32(bytes, Crc(entry.content));
        Append32(bytes, static_cast<uint32_t>(packed.back().size()));
        Append32(bytes, static_cast<uint32_t>(entry.content.size()));
        Append16(bytes, static_cast<uint16_t>(entry.name.size()));
        Append16(bytes, static_cast<uint16_t>(entry.localExtra.size()));
        bytes += entry.name + entry.localExtra + packed.back();
    }
    // Where the central directory starts; its size is later the distance from here to the end
    // record.
    const size_t centralStart = bytes.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        const ZipTestEntry& entry = entries[i];
        archive.centralHeaders.push_back(bytes.size());
        Append32(bytes, 0x02014B50);
        Append16(bytes, 0x031E);
        Append16(bytes, 20);
        Append16(bytes, 0);
        Append16(bytes, entry.method);
        Append32(bytes, entry.dosDateTime);
        Append32(bytes, Crc(entry.content));
        Append32(bytes, static_cast<uint32_t>(packed[i].size()));
        Append32(bytes, static_cast<uint32_t>(entry.content.size()));
        Append16(bytes, static_cast<uint16_t>(entry.name.size()));
        Append16(bytes, static_cast<uint16_t>(entry.centralExtra.size()));
        Append16(bytes, 0);
        Append16(bytes, 0);
        Append16(bytes, 0);
        Append32(bytes, entry.externalAttributes);
        // Points the central header at its local header, shifted by offsetBase.
        Append32(bytes, offsetBase + static_cast<uint32_t>(archive.localHeaders[i]));
        bytes += entry.name + entry.centralExtra;
    }
    archive.endRecord = bytes.size();
    Append32(bytes, 0x06054B50);
    Append16(bytes, 0);
    Append16(bytes, 0);
    Append16(bytes, static_cast<uint16_t>(entries.size()));
    Append16(bytes, static_cast<uint16_t>(entries.size()));
    // Size of the central directory, that is all central headers with their names and extras.
    Append32(bytes, static_cast<uint32_t>(archive.endRecord - centralStart));
    Append32(bytes, offsetBase + static_cast<uint32_t>(centralStart));
    Append16(bytes, static_cast<uint16_t>(comment.size()));
    bytes += comment;
    return archive;
}

// at() throws std::out_of_range rather than writing past the end when a test patches a position
// beyond the bytes.
void Put16(std::string& bytes, size_t position, uint16_t value) {
    bytes.at(position) = static_cast<char>(value & 0xFF);
    bytes.at(position + 1) = static_cast<char>(value >> 8);
}

void Put32(std::string& bytes, size_t position, uint32_t value) {
    Put16(bytes, position, static_cast<uint16_t>(value & 0xFFFF));
    Put16(bytes, position + 2, static_cast<uint16_t>(value >> 16));
}

// One flag byte, then four bytes for each time. Nothing ties the flags to the number of times, so
// tests can claim more times than are present. Flags 7 with three times give 13 data bytes and a
// 17-byte block.
std::string UnixTimeExtra(uint8_t flags, const std::vector<int32_t>& times) {
    std::string data(1, static_cast<char>(flags));
    for (int32_t time : times) {
        Append32(data, static_cast<uint32_t>(time));
    }
    std::string block = "UT";
    Append16(block, static_cast<uint16_t>(data.size()));
    return block + data;
}

std::string SampleText(size_t length) {
    std::string text;
    uint32_t state = 12345;
    while (text.size() < length) {
        // A fixed linear congruential step from a fixed seed, so every run yields the same text;
        // the lines differ by a number below 1000.
        state = state * 1103515245 + 12345;
        text += "line " + std::to_string(state % 1000) + " of the sample text\n";
    }
    // The last line may be cut off to reach the exact length.
    text.resize(length);
    return text;
}

// At least one byte is allocated, so empty input still gets a real pointer while Size reports 0.
ExactBuffer::ExactBuffer(const std::string& bytes)
    : m_data(new unsigned char[bytes.empty() ? 1 : bytes.size()]),
      m_size(static_cast<uint32_t>(bytes.size())) {
    std::memcpy(m_data.get(), bytes.data(), bytes.size());
}

}  // namespace settings::test

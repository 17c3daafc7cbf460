#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>

#include "zip/ZipCentralDirectory.h"
#include "zip/ZipSource.h"

namespace settings {

// The entry being extracted: its compressed data read through a 16 KiB input buffer and,
// for deflated entries, a raw inflate stream. Not movable: zlib keeps a pointer to the stream.
class ZipEntryReader {
public:
    static constexpr size_t InputBufferBytes = 16384;

    ZipEntryReader() = default;
    ~ZipEntryReader() { Close(); }
    ZipEntryReader(const ZipEntryReader&) = delete;
    ZipEntryReader& operator=(const ZipEntryReader&) = delete;

    // -1 when no entry is open.
    int Index() const { return m_index; }

    // Checks the entry's local header and prepares to read its data; false when the entry is
    // unreadable (damaged header, unsupported method, no memory).
    bool Open(const ZipCentralDirectory& directory, const ZipDirectoryEntry& entry);

    // Delivers up to length bytes; fewer at the end of the data or on an error.
    uint32_t Fill(unsigned char* out, uint32_t length);

    // true once reading or inflating failed; the entry delivers nothing more.
    bool Failed() const { return m_failed; }
    // true when the bytes delivered so far match the entry's CRC-32 (meaningful at its end).
    bool CrcMatches() const { return m_crc == m_expectedCrc; }

    void Close();

private:
    bool Refill();
    uint32_t Copy(unsigned char* out, uint32_t length);
    uint32_t Inflate(unsigned char* out, uint32_t length);

    int m_index = -1;
    const ZipSource* m_source = nullptr;
    uint16_t m_method = 0;
    uint32_t m_expectedCrc = 0;
    uint32_t m_crc = 0;
    uint64_t m_dataPosition = 0;
    uint32_t m_compressedLeft = 0;
    uint32_t m_uncompressedLeft = 0;
    bool m_failed = false;
    std::unique_ptr<unsigned char[]> m_input;
    const unsigned char* m_inputNext = nullptr;
    uint32_t m_inputLeft = 0;
    z_stream m_stream{};
    bool m_inflating = false;
};

}  // namespace settings

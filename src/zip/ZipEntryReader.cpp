/*
 * Streams one entry's data to the caller. Open checks the local header and sets up the buffer and,
 * for deflate, a raw inflate stream. Fill then alternates between refilling the 16 KiB buffer from
 * the source and either copying or inflating into the output, and it updates a running CRC-32 as
 * it goes. Fill never asks for more than the declared uncompressed size. Close compares the CRC
 * only when all of the data was delivered without failure, logging a mismatch before it frees the
 * stream and buffer.
 */
#include "zip/ZipEntryReader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "support/Log.h"
#include "zip/ZipLocalHeader.h"

namespace settings {

namespace {

// Raw deflate data: no zlib header, 32 KiB window.
constexpr int RawDeflateWindowBits = -15;

}  // namespace

bool ZipEntryReader::Open(const ZipCentralDirectory& directory, const ZipDirectoryEntry& entry) {
    // Closing first releases any earlier stream; a failure below leaves the index at -1, so no
    // entry counts as open.
    Close();
    ZipLocalHeader local;
    if (!entry.readable || !ReadZipLocalHeader(directory, entry.header, &local) ||
        !ZipLocalHeaderAgrees(entry.header, local)) {
        return false;
    }
    m_input.reset(new (std::nothrow) unsigned char[InputBufferBytes]);
    if (!m_input) {
        return false;
    }
    if (local.method == ZipMethodDeflated) {
        m_stream = z_stream{};
        if (inflateInit2(&m_stream, RawDeflateWindowBits) != Z_OK) {
            m_input.reset();
            return false;
        }
        m_inflating = true;
    }
    m_index = entry.index;
    m_source = &directory.Source();
    m_method = local.method;
    m_expectedCrc = entry.header.crc32;
    m_crc = crc32(0, nullptr, 0);
    m_dataPosition = local.dataPosition;
    m_compressedLeft = entry.header.compressedSize;
    m_uncompressedLeft = entry.header.uncompressedSize;
    m_failed = false;
    m_inputNext = m_input.get();
    m_inputLeft = 0;
    return true;
}

uint32_t ZipEntryReader::Fill(unsigned char* out, uint32_t length) {
    const uint32_t wanted = std::min(length, m_uncompressedLeft);
    uint32_t delivered = 0;
    // The loop stops once an error is flagged, the request is met or the declared size is used up;
    // a deflate stream that ends early also zeroes the remaining size.
    while (!m_failed && delivered < wanted && m_uncompressedLeft > 0) {
        if (m_inputLeft == 0 && m_compressedLeft > 0 && !Refill()) {
            m_failed = true;
            break;
        }
        const uint32_t before = delivered;
        delivered += m_method == ZipMethodStored ? Copy(out + delivered, wanted - delivered)
                                                 : Inflate(out + delivered, wanted - delivered);
        // Only the bytes added in this pass enter the CRC, so it covers exactly what the caller
        // received.
        m_crc = crc32(m_crc, out + before, delivered - before);
    }
    return delivered;
}

bool ZipEntryReader::Refill() {
    const size_t wanted = std::min<size_t>(InputBufferBytes, m_compressedLeft);
    const size_t got = m_source->Read(m_dataPosition, m_input.get(), wanted);
    if (got == 0) {
        return false;
    }
    m_dataPosition += got;
    m_compressedLeft -= static_cast<uint32_t>(got);
    m_inputNext = m_input.get();
    m_inputLeft = static_cast<uint32_t>(got);
    return true;
}

uint32_t ZipEntryReader::Copy(unsigned char* out, uint32_t length) {
    // The buffer can be empty here only when no compressed bytes remain to refill it.
    if (m_inputLeft == 0) {
        // The stored data ends before its declared size.
        m_failed = true;
        return 0;
    }
    const uint32_t count = std::min(length, m_inputLeft);
    std::memcpy(out, m_inputNext, count);
    m_inputNext += count;
    m_inputLeft -= count;
    m_uncompressedLeft -= count;
    return count;
}

uint32_t ZipEntryReader::Inflate(unsigned char* out, uint32_t length) {
    m_stream.next_in = const_cast<Bytef*>(m_inputNext);
    m_stream.avail_in = m_inputLeft;
    m_stream.next_out = out;
    m_stream.avail_out = length;
    const int status = inflate(&m_stream, Z_SYNC_FLUSH);
    const uint32_t produced = length - m_stream.avail_out;
    m_inputNext = m_stream.next_in;
    m_inputLeft = m_stream.avail_in;
    m_uncompressedLeft -= produced;
    // Any status other than Z_OK or Z_STREAM_END marks the entry as failed, including zlib's
    // no-progress error once the input runs out.
    if (status == Z_STREAM_END) {
        m_uncompressedLeft = 0;
    } else if (status != Z_OK) {
        m_failed = true;
    }
    return produced;
}

void ZipEntryReader::Close() {
    if (m_index < 0) {
        return;
    }
    if (!m_failed && m_uncompressedLeft == 0 && m_crc != m_expectedCrc) {
        hoplib::Log(hoplib::LogLevelError, L"zip entry %d: CRC-32 %08x, expected %08x", m_index,
                    m_crc, m_expectedCrc);
    }
    if (m_inflating) {
        inflateEnd(&m_stream);
        m_inflating = false;
    }
    m_input.reset();
    m_index = -1;
}

}  // namespace settings

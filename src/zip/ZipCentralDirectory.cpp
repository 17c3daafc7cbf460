/*
 * Reads central-directory headers one at a time from the source and keeps the current entry, so a
 * walk moves forward by each header's variable length. Offsets stored in the archive count from
 * the archive's own start, so every source position adds the bytes in front of it taken from the
 * end record. A failed read yields an entry marked unreadable. First, Next and MoveTo report that
 * through their result, and MoveTo rewinds through First when the target lies behind.
 */
#include "zip/ZipCentralDirectory.h"

#include <algorithm>

namespace settings {

namespace {

constexpr uint32_t CentralHeaderSignature = 0x02014B50;
constexpr size_t CentralHeaderBytes = 46;

ZipCentralHeader DecodeCentralHeader(const unsigned char* bytes) {
    ZipFieldCursor fields(bytes + 4);
    ZipCentralHeader header;
    header.versionMadeBy = fields.Next16();
    header.versionNeeded = fields.Next16();
    header.flags = fields.Next16();
    header.method = fields.Next16();
    header.dosDateTime = fields.Next32();
    header.crc32 = fields.Next32();
    header.compressedSize = fields.Next32();
    header.uncompressedSize = fields.Next32();
    header.nameLength = fields.Next16();
    header.extraLength = fields.Next16();
    header.commentLength = fields.Next16();
    header.diskNumberStart = fields.Next16();
    header.internalAttributes = fields.Next16();
    header.externalAttributes = fields.Next32();
    header.localHeaderOffset = fields.Next32();
    return header;
}

}  // namespace

ZipCentralDirectory::ZipCentralDirectory(const ZipSource& source, const ZipEndRecord& end)
    : m_source(source),
      m_bytesBefore(end.bytesBefore),
      m_entryCount(end.entryCount),
      m_centralOffset(end.centralOffset) {}

ZipDirectoryEntry ZipCentralDirectory::ReadEntry(int index, uint64_t offset) const {
    ZipDirectoryEntry entry;
    entry.index = index;
    entry.offset = offset;
    // Entry offsets stay archive-relative and only the read position adds the bytes in front:
    // offset 1000 with 300 bytes before reads at 1300.
    const uint64_t position = offset + m_bytesBefore;
    unsigned char bytes[CentralHeaderBytes];
    if (index >= m_entryCount || !m_source.ReadExact(position, bytes, CentralHeaderBytes) ||
        ZipFieldCursor(bytes).Next32() != CentralHeaderSignature) {
        return entry;
    }
    entry.header = DecodeCentralHeader(bytes);
    const uint64_t namePosition = position + CentralHeaderBytes;
    // Only a prefix fits in entry.name, and its zero-initialised tail keeps the copy terminated;
    // the whole stored name must still lie within the source.
    const size_t nameBytes = std::min<size_t>(entry.header.nameLength, ZipNameBytes - 1);
    if (namePosition + entry.header.nameLength > m_source.Length() ||
        !m_source.ReadExact(namePosition, entry.name, nameBytes)) {
        return entry;
    }
    entry.readable = true;
    return entry;
}

bool ZipCentralDirectory::First() {
    m_current = ReadEntry(0, m_centralOffset);
    return m_current.readable;
}

bool ZipCentralDirectory::Next() {
    if (!m_current.readable || m_current.index + 1 >= m_entryCount) {
        return false;
    }
    const ZipCentralHeader& header = m_current.header;
    // Headers are packed back to back: from offset 1000, with an 8-byte name, 24 extra bytes and
    // no comment, the next header starts at 1078.
    const uint64_t next = m_current.offset + CentralHeaderBytes + header.nameLength +
                          header.extraLength + header.commentLength;
    m_current = ReadEntry(m_current.index + 1, next);
    return m_current.readable;
}

bool ZipCentralDirectory::MoveTo(int index) {
    if (index < m_current.index) {
        First();
    }
    while (m_current.index < index) {
        if (!Next()) {
            return false;
        }
    }
    return m_current.readable;
}

}  // namespace settings

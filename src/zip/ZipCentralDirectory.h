#pragma once

#include <cstdint>

#include "zip/ZipEndRecord.h"
#include "zip/ZipReader.h"
#include "zip/ZipSource.h"

namespace settings {

// The fixed fields of a central-directory header.
struct ZipCentralHeader {
    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t dosDateTime = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
    uint16_t commentLength = 0;
    uint16_t diskNumberStart = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint32_t localHeaderOffset = 0;
};

// One position in the central directory. An unreadable entry keeps its index and offset so the
// walk knows where it stopped.
struct ZipDirectoryEntry {
    int index = 0;
    uint64_t offset = 0;  // of its header, counted like the archive's own offsets
    bool readable = false;
    ZipCentralHeader header;
    char name[ZipNameBytes] = {};  // the first ZipNameBytes - 1 bytes of the stored name
};

// Walks the central directory one header at a time, keeping the current entry.
class ZipCentralDirectory {
public:
    ZipCentralDirectory(const ZipSource& source, const ZipEndRecord& end);

    const ZipSource& Source() const { return m_source; }
    uint32_t BytesBefore() const { return m_bytesBefore; }
    int EntryCount() const { return m_entryCount; }

    const ZipDirectoryEntry& Current() const { return m_current; }
    void Restore(const ZipDirectoryEntry& saved) { m_current = saved; }

    // Makes entry 0 current; false when its header cannot be read.
    bool First();
    // Steps to the following header; false past the last entry (current unchanged) or when the
    // current or the following header cannot be read.
    bool Next();
    // Goes to the index (from entry 0 when it lies behind); false when it cannot be reached.
    bool MoveTo(int index);

private:
    ZipDirectoryEntry ReadEntry(int index, uint64_t offset) const;

    ZipSource m_source;
    uint32_t m_bytesBefore;
    int m_entryCount;
    uint32_t m_centralOffset;
    ZipDirectoryEntry m_current;
};

}  // namespace settings

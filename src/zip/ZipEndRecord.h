#pragma once

#include <cstdint>

#include "zip/ZipReader.h"
#include "zip/ZipSource.h"

namespace settings {

// The end-of-central-directory record and what follows from it.
struct ZipEndRecord {
    uint64_t position = 0;
    uint16_t entryCount = 0;
    uint32_t centralSize = 0;
    uint32_t centralOffset = 0;
    // Bytes in front of the archive that its offsets count.
    uint32_t bytesBefore = 0;
};

// Position of the record's signature found by the backwards search, 0 when there is none.
uint64_t FindZipEndSignature(const ZipSource& source);

// ZipOk with the record filled, or ZipCorrupt when the source holds no usable record.
ZipResult ReadZipEndRecord(const ZipSource& source, ZipEndRecord* record);

}  // namespace settings

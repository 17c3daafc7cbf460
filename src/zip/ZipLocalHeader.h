#pragma once

#include <cstdint>

#include "zip/ZipCentralDirectory.h"

namespace settings {

// The local header in front of an entry's data, with the positions that follow from it.
struct ZipLocalHeader {
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t dosDateTime = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
    uint64_t extraPosition = 0;  // in the source
    uint64_t dataPosition = 0;   // in the source
};

constexpr uint16_t ZipMethodStored = 0;
constexpr uint16_t ZipMethodDeflated = 8;

// Reads the local header that the central-directory header points at; false when it lies
// outside the source or its signature is wrong.
bool ReadZipLocalHeader(const ZipCentralDirectory& directory, const ZipCentralHeader& central,
                        ZipLocalHeader* local);

// true when the entry's data can be read: a supported, unencrypted method that both headers
// agree on, and the same CRC and sizes unless the local header defers them to a descriptor.
bool ZipLocalHeaderAgrees(const ZipCentralHeader& central, const ZipLocalHeader& local);

}  // namespace settings

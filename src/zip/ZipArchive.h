#pragma once

#include "zip/ZipCentralDirectory.h"
#include "zip/ZipEntryReader.h"
#include "zip/ZipReader.h"

namespace settings {

// State of one open archive behind the opaque handle.
struct ZipArchive {
    ZipArchive(const ZipSource& source, const ZipEndRecord& end) : directory(source, end) {}

    ZipCentralDirectory directory;
    ZipEntryReader openEntry;
    // The last entry described, so describing it again skips its local header.
    ZipEntryInfo describedEntry;
};

}  // namespace settings

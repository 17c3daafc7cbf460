#pragma once

#include "settings/ZipCentralDirectory.h"
#include "settings/ZipEntryReader.h"
#include "settings/ZipReader.h"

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

#pragma once

#include <cstdint>

#include "zip/ZipCentralDirectory.h"
#include "zip/ZipReader.h"

namespace settings {

// Windows attribute bits for the external attributes of a central-directory header.
uint32_t ZipAttributes(uint32_t externalAttributes);

// Windows file time of a DOS date (high 16 bits) and time (low 16 bits); 0 for an invalid date.
uint64_t ZipDosTimeToFileTime(uint32_t dosDateTime);

// Windows file time of a Unix time in seconds.
uint64_t ZipUnixTimeToFileTime(int64_t unixSeconds);

// The description of a readable entry; times come from its DOS time, then from the "UT" extra
// field of its local header when present.
ZipEntryInfo DescribeZipEntry(const ZipCentralDirectory& directory, const ZipDirectoryEntry& entry);

}  // namespace settings

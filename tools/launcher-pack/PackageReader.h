#pragma once

#include <cstddef>
#include <string>

#include "PackageChecks.h"

namespace pack {

// Reads the entry names and config/cg.txt of a ZIP archive in memory. False, with the reason in
// error, when the archive cannot be opened or its settings cannot be read.
bool ReadPackageContents(const void* archive, size_t size, PackageContents& contents,
                         std::string& error);

}  // namespace pack

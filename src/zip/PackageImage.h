#pragma once

#include <cstddef>
#include <cstdint>

namespace settings {

// Offset where the appended package begins in an executable file image: for a file starting with
// "MZ" the end of the last PE32 section's raw data, for an ELF file the end of its image (section
// header table, non-NOBITS sections, program segments). -1 when the image cannot be measured.
int64_t PackageStart(const unsigned char* file, size_t size);

}  // namespace settings

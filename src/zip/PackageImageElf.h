#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace settings {

// End of the image of an ELF file: the largest end of its header, header tables, sections with
// file content and segments. nullopt when a table lies outside the file or the identification
// bytes name a class or byte order that does not exist.
std::optional<uint64_t> ElfImageEnd(const unsigned char* file, size_t size);

}  // namespace settings

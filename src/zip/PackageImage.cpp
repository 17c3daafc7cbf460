/*
 * Finds where a package appended to an executable begins by measuring the executable image. PE
 * files are measured by their section table and ELF files through ElfImageEnd. Any other file, or
 * an image whose header fields cannot be read from the file, gives -1.
 */
#include "zip/PackageImage.h"

#include <cstring>
#include <limits>

#include "zip/PackageImageElf.h"
#include "zip/PackageImageReader.h"

namespace settings {

namespace {

constexpr uint64_t PeHeaderOffsetField = 0x3C;
constexpr uint64_t SectionCountField = 6;
// Signature, file header and PE32 optional header; the declared optional-header size is not used.
constexpr uint64_t SectionTableOffset = 4 + 20 + 224;
constexpr uint64_t SectionHeaderBytes = 40;
constexpr uint64_t SizeOfRawDataField = 16;
constexpr uint64_t PointerToRawDataField = 20;

// End of the last section's raw data by the section table.
std::optional<uint64_t> PeImageEnd(const unsigned char* file, size_t size) {
    const PackageImageReader image(file, size);
    const std::optional<uint64_t> peHeader = image.Read(PeHeaderOffsetField, 4);
    if (!peHeader) {
        return std::nullopt;
    }
    const std::optional<uint64_t> sections = image.Read(*peHeader + SectionCountField, 2);
    if (!sections || *sections == 0) {
        return std::nullopt;
    }
    // Each section header is 40 bytes and follows the fixed headers. With the PE header at 0x80
    // and 3 sections, the last header starts at 0x80 + 248 + 80 = 0x1C8.
    const uint64_t lastSection =
        *peHeader + SectionTableOffset + (*sections - 1) * SectionHeaderBytes;
    const std::optional<uint64_t> rawSize = image.Read(lastSection + SizeOfRawDataField, 4);
    const std::optional<uint64_t> rawPointer = image.Read(lastSection + PointerToRawDataField, 4);
    if (!rawSize || !rawPointer) {
        return std::nullopt;
    }
    // The package starts where the last table entry's raw data ends: its pointer plus its size.
    return *rawPointer + *rawSize;
}

bool StartsWith(const unsigned char* file, size_t size, const char* magic) {
    const size_t length = std::strlen(magic);
    return size >= length && std::memcmp(file, magic, length) == 0;
}

}  // namespace

int64_t PackageStart(const unsigned char* file, size_t size) {
    if (file == nullptr) {
        return -1;
    }
    std::optional<uint64_t> end;
    if (StartsWith(file, size, "MZ")) {
        end = PeImageEnd(file, size);
    } else if (StartsWith(file, size,
                          "\x7F"
                          "ELF")) {
        end = ElfImageEnd(file, size);
    }
    // Ends above the int64_t range are refused, so the cast cannot turn them negative and make
    // them look like the -1 failure.
    if (!end || *end > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return -1;
    }
    return static_cast<int64_t>(*end);
}

}  // namespace settings

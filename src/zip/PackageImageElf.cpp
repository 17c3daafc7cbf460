/*
 * Measures an ELF executable's image as the furthest byte that any part of it claims: the file
 * header, both header tables, each section that holds file bytes and each segment's file part.
 * ElfImageEnd reads the class and byte order from the identity bytes. MeasureElf then reads the
 * 32-bit or 64-bit fields through the matching ElfLayout, resolves counts kept in section 0,
 * checks that both tables lie inside the file and folds every end into an ImageEnd.
 */
#include "zip/PackageImageElf.h"

#include <algorithm>

#include "zip/PackageImageReader.h"

namespace settings {

namespace {

// These are offsets of the class and byte-order bytes in the identity. They come before any field
// whose width or byte order depends on them.
constexpr uint64_t ClassField = 4;
constexpr uint64_t DataField = 5;
constexpr uint64_t Class32 = 1;
constexpr uint64_t Class64 = 2;
constexpr uint64_t LittleEndian = 1;
constexpr uint64_t BigEndian = 2;
// Sections of this type take memory but no bytes in the file, so they do not extend the image.
constexpr uint64_t SectionTypeNoBits = 8;
// Program header count that says the real count is in section 0.
constexpr uint64_t ExtendedProgramCount = 0xFFFF;

// Field offsets and widths of the 32-bit and 64-bit file formats.
struct ElfLayout {
    uint64_t headerBytes;
    unsigned wordBytes;
    uint64_t programOffsetField;
    uint64_t sectionOffsetField;
    uint64_t programEntryBytesField;
    uint64_t programCountField;
    uint64_t sectionEntryBytesField;
    uint64_t sectionCountField;
    uint64_t sectionTypeField;
    // These are offsets within one section header of its offset, size and info fields. Section 0's
    // size and info hold the extended counts.
    uint64_t sectionOffsetInEntry;
    uint64_t sectionSizeInEntry;
    uint64_t sectionInfoInEntry;
    // These are the smallest entry sizes that hold the fields above. A table with smaller entries
    // is refused.
    uint64_t sectionEntryMinBytes;
    uint64_t segmentOffsetInEntry;
    uint64_t segmentFileSizeInEntry;
    uint64_t segmentEntryMinBytes;
};

// These are the standard 32-bit offsets: e_phoff at 0x1C and e_shoff at 0x20, with 40-byte section
// headers and 32-byte program headers.
constexpr ElfLayout Layout32{.headerBytes = 52,
                             .wordBytes = 4,
                             .programOffsetField = 0x1C,
                             .sectionOffsetField = 0x20,
                             .programEntryBytesField = 0x2A,
                             .programCountField = 0x2C,
                             .sectionEntryBytesField = 0x2E,
                             .sectionCountField = 0x30,
                             .sectionTypeField = 4,
                             .sectionOffsetInEntry = 0x10,
                             .sectionSizeInEntry = 0x14,
                             .sectionInfoInEntry = 0x1C,
                             .sectionEntryMinBytes = 40,
                             .segmentOffsetInEntry = 4,
                             .segmentFileSizeInEntry = 0x10,
                             .segmentEntryMinBytes = 32};
// 8-byte words move the later fields: e_phoff is at 0x20 and e_shoff at 0x28, with 64-byte section
// headers and 56-byte program headers.
constexpr ElfLayout Layout64{.headerBytes = 64,
                             .wordBytes = 8,
                             .programOffsetField = 0x20,
                             .sectionOffsetField = 0x28,
                             .programEntryBytesField = 0x36,
                             .programCountField = 0x38,
                             .sectionEntryBytesField = 0x3A,
                             .sectionCountField = 0x3C,
                             .sectionTypeField = 4,
                             .sectionOffsetInEntry = 0x18,
                             .sectionSizeInEntry = 0x20,
                             .sectionInfoInEntry = 0x2C,
                             .sectionEntryMinBytes = 64,
                             .segmentOffsetInEntry = 8,
                             .segmentFileSizeInEntry = 0x20,
                             .segmentEntryMinBytes = 56};

struct ElfTable {
    uint64_t offset = 0;
    uint64_t entryBytes = 0;
    uint64_t count = 0;
};

// Largest end seen so far; fails for good once an end does not fit 64 bits.
class ImageEnd {
public:
    void Include(uint64_t offset, uint64_t bytes) {
        // The test is bytes > max - offset, so the sum itself never wraps. Once set, the overflow
        // sticks and Value gives nothing, even if later ends are smaller.
        if (bytes > UINT64_MAX - offset) {
            m_overflow = true;
            return;
        }
        m_end = std::max(m_end, offset + bytes);
    }
    std::optional<uint64_t> Value() const {
        return m_overflow ? std::nullopt : std::optional<uint64_t>(m_end);
    }

private:
    uint64_t m_end = 0;
    bool m_overflow = false;
};

// true when the whole table lies inside the file.
bool TableInside(const PackageImageReader& image, const ElfTable& table) {
    if (table.count == 0) {
        return true;
    }
    if (table.offset > image.Size()) {
        return false;
    }
    // Compares the count with how many entries fit in the rest of the file instead of multiplying,
    // which could overflow. With 1000 bytes, offset 936 and 64-byte entries, one entry fits and
    // two do not.
    return table.count <= (image.Size() - table.offset) / table.entryBytes;
}

std::optional<uint64_t> MeasureElf(const PackageImageReader& image, const ElfLayout& layout) {
    const auto programOffset = image.Read(layout.programOffsetField, layout.wordBytes);
    const auto sectionOffset = image.Read(layout.sectionOffsetField, layout.wordBytes);
    const auto programEntryBytes = image.Read(layout.programEntryBytesField, 2);
    const auto programCount = image.Read(layout.programCountField, 2);
    const auto sectionEntryBytes = image.Read(layout.sectionEntryBytesField, 2);
    const auto sectionCount = image.Read(layout.sectionCountField, 2);
    if (!programOffset || !sectionOffset || !programEntryBytes || !programCount ||
        !sectionEntryBytes || !sectionCount) {
        return std::nullopt;
    }
    ElfTable sections{*sectionOffset, *sectionEntryBytes, *sectionCount};
    ElfTable segments{*programOffset, *programEntryBytes, *programCount};
    // A section count of 0 with a table present means the real count is kept in section 0's size
    // field. A program count of 0xFFFF means that count is kept in section 0's info field.
    const bool extendedSections = sections.count == 0 && sections.offset != 0;
    const bool extendedSegments = segments.count == ExtendedProgramCount;
    // The entry size is checked before section 0 is read, so its size and info fields lie inside
    // that entry.
    if ((sections.offset != 0 || sections.count != 0) &&
        sections.entryBytes < layout.sectionEntryMinBytes) {
        return std::nullopt;
    }
    if (extendedSections || extendedSegments) {
        // Counts too large for the header are kept in the first section header.
        if (sections.offset == 0) {
            return std::nullopt;
        }
        const auto size = image.Read(sections.offset + layout.sectionSizeInEntry, layout.wordBytes);
        const auto info = image.Read(sections.offset + layout.sectionInfoInEntry, 4);
        if (!size || !info) {
            return std::nullopt;
        }
        // Only the counts marked as extended are replaced; the other keeps its header value.
        sections.count = extendedSections ? *size : sections.count;
        segments.count = extendedSegments ? *info : segments.count;
    }
    // The short-circuit order puts the entry-size test for a non-empty segment table before
    // TableInside divides by that size.
    if ((segments.count > 0 && segments.entryBytes < layout.segmentEntryMinBytes) ||
        !TableInside(image, sections) || !TableInside(image, segments)) {
        return std::nullopt;
    }
    ImageEnd end;
    // The file header always counts, so a file with empty tables still ends at 52 or 64 bytes.
    end.Include(0, layout.headerBytes);
    // These products cannot overflow, because TableInside has bounded each count by the room left
    // in the file divided by the entry size.
    end.Include(sections.offset, sections.count * sections.entryBytes);
    end.Include(segments.offset, segments.count * segments.entryBytes);
    for (uint64_t i = 0; i < sections.count; ++i) {
        const uint64_t entry = sections.offset + i * sections.entryBytes;
        const auto type = image.Read(entry + layout.sectionTypeField, 4);
        const auto offset = image.Read(entry + layout.sectionOffsetInEntry, layout.wordBytes);
        const auto size = image.Read(entry + layout.sectionSizeInEntry, layout.wordBytes);
        if (!type || !offset || !size) {
            return std::nullopt;
        }
        if (*type != SectionTypeNoBits) {
            // A section's own offset and size are not checked against the file. Only an end beyond
            // 64 bits fails the measurement.
            end.Include(*offset, *size);
        }
    }
    for (uint64_t i = 0; i < segments.count; ++i) {
        const uint64_t entry = segments.offset + i * segments.entryBytes;
        const auto offset = image.Read(entry + layout.segmentOffsetInEntry, layout.wordBytes);
        const auto fileSize = image.Read(entry + layout.segmentFileSizeInEntry, layout.wordBytes);
        if (!offset || !fileSize) {
            return std::nullopt;
        }
        // Segments count their file size rather than their memory size, since only file bytes come
        // before the package.
        end.Include(*offset, *fileSize);
    }
    return end.Value();
}

}  // namespace

std::optional<uint64_t> ElfImageEnd(const unsigned char* file, size_t size) {
    const PackageImageReader identity(file, size);
    // A single byte reads the same in either byte order, so this reader's byte order does not
    // matter here.
    const auto elfClass = identity.Read(ClassField, 1);
    const auto data = identity.Read(DataField, 1);
    if (!elfClass || !data || (*data != LittleEndian && *data != BigEndian)) {
        return std::nullopt;
    }
    // Every wider field is read in the byte order the data byte declares, and any other value was
    // refused above.
    const PackageImageReader image(file, size, *data == BigEndian);
    if (*elfClass == Class32) {
        return MeasureElf(image, Layout32);
    }
    if (*elfClass == Class64) {
        return MeasureElf(image, Layout64);
    }
    return std::nullopt;
}

}  // namespace settings

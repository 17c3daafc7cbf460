/*
 * Builds an entry's description from its central-directory header: Windows attribute bits from the
 * external attributes, the sizes, and three Windows file times. All three times start as the
 * header's DOS date and time. They may then be replaced by the Unix times of a "UT" block in the
 * local header's extra field, read only when that local header can be read. Conversions go through
 * Unix seconds and then to 100-nanosecond units counted from 1601.
 */
#include "zip/ZipEntryDescription.h"

#include <cstring>
#include <span>

#include "zip/ZipLocalHeader.h"

namespace settings {

namespace {

constexpr uint64_t FileTimeUnitsPerSecond = 10000000;
constexpr int64_t SecondsFrom1601To1970 = 11644473600;
constexpr uint16_t UnixTimeTag = 0x5455;  // the bytes "UT"
constexpr size_t ExtraBlockHeaderBytes = 4;
constexpr size_t UnixTimeBytes = 4;

constexpr uint32_t ExternalReadOnly = 1u << 0;
constexpr uint32_t ExternalHidden = 1u << 1;
constexpr uint32_t ExternalSystem = 1u << 2;
constexpr uint32_t ExternalDosDirectory = 1u << 4;
constexpr uint32_t ExternalArchive = 1u << 5;
constexpr uint32_t ExternalUnixOwnerWrite = 1u << 23;
constexpr uint32_t ExternalUnixDirectory = 1u << 30;

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    // Counting years from March puts the leap day last in the year. For 1970-01-01 this gives year
    // 1969, era 4, year of era 369, day of year 306 and day of era 135080, and 4 × 146097 + 135080
    // − 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

unsigned DaysInMonth(unsigned year, unsigned month) {
    static constexpr unsigned Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The Gregorian leap rule applies, so February 1900 has 28 days and February 2000 has 29.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : Days[month - 1];
}

struct EntryTimes {
    uint64_t modification;
    uint64_t access;
    uint64_t creation;
};

// Applies every "UT" block of a local extra field; values outside their block are ignored.
void ApplyUnixTimes(const unsigned char* extra, size_t length, EntryTimes* times) {
    size_t block = 0;
    // Each block is a 2-byte tag and a 2-byte size followed by that many data bytes. A block
    // running past the field ends the scan, and blocks with other tags are skipped.
    while (block + ExtraBlockHeaderBytes <= length) {
        ZipFieldCursor header(extra + block);
        const uint16_t tag = header.Next16();
        const size_t dataBytes = header.Next16();
        const size_t dataStart = block + ExtraBlockHeaderBytes;
        const size_t dataEnd = dataStart + dataBytes;
        if (dataEnd > length) {
            return;
        }
        if (tag == UnixTimeTag && dataBytes >= 1) {
            const uint8_t flags = extra[dataStart];
            uint64_t* targets[] = {&times->modification, &times->access, &times->creation};
            size_t value = dataStart + 1;
            // Flag bits 0 to 2 pick modification, access and creation. Values follow the flag byte
            // in that order, for set bits only: flags 5 with two values set modification from the
            // first and creation from the second, and access keeps the DOS time.
            for (int bit = 0; bit < 3; ++bit) {
                if ((flags & (1u << bit)) == 0) {
                    continue;
                }
                if (value + UnixTimeBytes > dataEnd) {
                    break;
                }
                // Values are signed 32-bit, so times before 1970 stay negative through the
                // conversion.
                const auto seconds = static_cast<int32_t>(ZipFieldCursor(extra + value).Next32());
                *targets[bit] = ZipUnixTimeToFileTime(seconds);
                value += UnixTimeBytes;
            }
        }
        block = dataEnd;
    }
}

}  // namespace

uint32_t ZipAttributes(uint32_t external) {
    uint32_t attributes = ZipAttributeNormal;
    if ((external & (ExternalUnixDirectory | ExternalDosDirectory)) != 0) {
        attributes |= ZipAttributeDirectory;
    }
    if ((external & ExternalArchive) != 0) {
        attributes |= ZipAttributeArchive;
    }
    if ((external & ExternalHidden) != 0) {
        attributes |= ZipAttributeHidden;
    }
    if ((external & ExternalSystem) != 0) {
        attributes |= ZipAttributeSystem;
    }
    // Read-only comes from either the DOS read-only bit or a clear Unix owner-write bit in the
    // high half.
    if ((external & ExternalUnixOwnerWrite) == 0 || (external & ExternalReadOnly) != 0) {
        attributes |= ZipAttributeReadOnly;
    }
    return attributes;
}

uint64_t ZipDosTimeToFileTime(uint32_t dosDateTime) {
    const unsigned date = dosDateTime >> 16;
    const unsigned time = dosDateTime & 0xFFFF;
    // The date holds the year since 1980 in bits 9–15, the month in bits 5–8 and the day in bits
    // 0–4. The time holds the hour in bits 11–15, the minute in bits 5–10 and halved seconds in
    // bits 0–4. Date 0x0021 with time 0 is 1980-01-01 00:00, which is 3652 days or 315532800
    // seconds after 1970.
    const unsigned year = 1980 + (date >> 9);
    const unsigned month = (date >> 5) & 0x0F;
    const unsigned day = date & 0x1F;
    const unsigned hour = time >> 11;
    const unsigned minute = (time >> 5) & 0x3F;
    const unsigned second = (time & 0x1F) * 2;
    // A zero value fails here through month 0 and gives 0 instead of a time.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59) {
        return 0;
    }
    const int64_t seconds =
        DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return ZipUnixTimeToFileTime(seconds);
}

uint64_t ZipUnixTimeToFileTime(int64_t unixSeconds) {
    return static_cast<uint64_t>(unixSeconds + SecondsFrom1601To1970) * FileTimeUnitsPerSecond;
}

ZipEntryInfo DescribeZipEntry(const ZipCentralDirectory& directory,
                              const ZipDirectoryEntry& entry) {
    const ZipCentralHeader& header = entry.header;
    ZipEntryInfo info;
    info.index = entry.index;
    std::memcpy(info.name, entry.name, sizeof info.name);
    info.attributes = ZipAttributes(header.externalAttributes);
    const uint64_t dosTime = ZipDosTimeToFileTime(header.dosDateTime);
    EntryTimes times{dosTime, dosTime, dosTime};
    ZipLocalHeader local;
    if (ReadZipLocalHeader(directory, header, &local)) {
        const std::span<const unsigned char> extra =
            directory.Source().View(local.extraPosition, local.extraLength);
        ApplyUnixTimes(extra.data(), extra.size(), &times);
    }
    info.modificationTime = times.modification;
    info.accessTime = times.access;
    info.creationTime = times.creation;
    info.compressedSize = static_cast<int32_t>(header.compressedSize);
    info.uncompressedSize = static_cast<int32_t>(header.uncompressedSize);
    return info;
}

}  // namespace settings

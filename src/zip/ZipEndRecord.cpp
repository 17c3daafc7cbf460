/*
 * Locates the end-of-central-directory record by scanning backwards from the end of the source,
 * then decodes it into the values the directory walk needs. The search reads windows that step
 * back 1024 bytes at a time within the last 65535 bytes, and it takes the signature nearest the
 * end. The record is accepted only for a single-disk archive whose central directory ends at or
 * before the record.
 */
#include "zip/ZipEndRecord.h"

#include <algorithm>

namespace settings {

namespace {

constexpr uint32_t EndSignature = 0x06054B50;
constexpr uint64_t SearchLimitBytes = 65535;
constexpr uint64_t WindowStepBytes = 1024;
constexpr uint64_t SignatureBytes = 4;
constexpr size_t WindowBytes = WindowStepBytes + SignatureBytes;
constexpr size_t EndRecordBytes = 22;

bool IsEndSignature(const unsigned char* bytes) {
    return ZipFieldCursor(bytes).Next32() == EndSignature;
}

}  // namespace

uint64_t FindZipEndSignature(const ZipSource& source) {
    const uint64_t length = source.Length();
    const uint64_t searchBytes = std::min(SearchLimitBytes, length);
    unsigned char window[WindowBytes];
    // Windows overlap by the signature size so a signature across a window border is seen.
    uint64_t backBytes = SignatureBytes;
    while (backBytes < searchBytes) {
        // With 10000 bytes the first window starts 1028 bytes from the end and the next 2052 bytes
        // from the end, so each window reaches 4 bytes into the window read before it.
        backBytes = std::min(backBytes + WindowStepBytes, searchBytes);
        const uint64_t windowStart = length - backBytes;
        const size_t windowSize = source.Read(windowStart, window, WindowBytes);
        for (size_t i = windowSize - SignatureBytes + 1; i-- > 0;) {
            if (IsEndSignature(window + i)) {
                return windowStart + i;
            }
        }
    }
    return 0;
}

ZipResult ReadZipEndRecord(const ZipSource& source, ZipEndRecord* record) {
    const uint64_t position = FindZipEndSignature(source);
    unsigned char bytes[EndRecordBytes];
    if (position == 0 || !source.ReadExact(position, bytes, EndRecordBytes)) {
        return ZipCorrupt;
    }
    ZipFieldCursor fields(bytes);
    fields.Next32();
    const uint16_t thisDisk = fields.Next16();
    const uint16_t centralDisk = fields.Next16();
    const uint16_t entriesOnDisk = fields.Next16();
    const uint16_t entriesTotal = fields.Next16();
    const uint32_t centralSize = fields.Next32();
    const uint32_t centralOffset = fields.Next32();
    const uint64_t centralEnd = uint64_t{centralOffset} + centralSize;
    if (thisDisk != 0 || centralDisk != 0 || entriesOnDisk != entriesTotal ||
        position < centralEnd) {
        return ZipCorrupt;
    }
    record->position = position;
    record->entryCount = entriesTotal;
    record->centralSize = centralSize;
    record->centralOffset = centralOffset;
    // Any gap between the directory's declared end and the record counts as prepended data: offset
    // 1000 plus size 200, with the record at 1500, gives 300.
    record->bytesBefore = static_cast<uint32_t>(position - centralEnd);
    return ZipOk;
}

}  // namespace settings

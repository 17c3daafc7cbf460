/*
 * Reads the 30-byte local header that a central-directory entry points at and checks that it
 * agrees with the central copy before any data is read. The positions of the extra field and of
 * the data follow from the variable-length name and extra field.
 */
#include "zip/ZipLocalHeader.h"

namespace settings {

namespace {

constexpr uint32_t LocalHeaderSignature = 0x04034B50;
constexpr size_t LocalHeaderBytes = 30;
constexpr uint16_t FlagEncrypted = 1u << 0;
constexpr uint16_t FlagDataDescriptor = 1u << 3;

}  // namespace

bool ReadZipLocalHeader(const ZipCentralDirectory& directory, const ZipCentralHeader& central,
                        ZipLocalHeader* local) {
    // With a local offset of 0, 300 bytes before, an 8-byte name and 24 extra bytes, the extra
    // field is at 338 and the data at 362.
    const uint64_t position = uint64_t{central.localHeaderOffset} + directory.BytesBefore();
    unsigned char bytes[LocalHeaderBytes];
    if (!directory.Source().ReadExact(position, bytes, LocalHeaderBytes)) {
        return false;
    }
    ZipFieldCursor fields(bytes);
    if (fields.Next32() != LocalHeaderSignature) {
        return false;
    }
    local->versionNeeded = fields.Next16();
    local->flags = fields.Next16();
    local->method = fields.Next16();
    local->dosDateTime = fields.Next32();
    local->crc32 = fields.Next32();
    local->compressedSize = fields.Next32();
    local->uncompressedSize = fields.Next32();
    local->nameLength = fields.Next16();
    local->extraLength = fields.Next16();
    local->extraPosition = position + LocalHeaderBytes + local->nameLength;
    local->dataPosition = local->extraPosition + local->extraLength;
    return true;
}

bool ZipLocalHeaderAgrees(const ZipCentralHeader& central, const ZipLocalHeader& local) {
    if (local.method != central.method ||
        (local.method != ZipMethodStored && local.method != ZipMethodDeflated)) {
        return false;
    }
    if (((local.flags | central.flags) & FlagEncrypted) != 0) {
        return false;
    }
    // With a data descriptor the local CRC and sizes may be unset, so only the central values
    // count in that case; the extra-field lengths may differ in every case.
    if ((local.flags & FlagDataDescriptor) == 0 &&
        (local.crc32 != central.crc32 || local.compressedSize != central.compressedSize ||
         local.uncompressedSize != central.uncompressedSize)) {
        return false;
    }
    return local.nameLength == central.nameLength;
}

}  // namespace settings

#pragma once

#include <cstdint>
#include <memory>

namespace settings {

// 0 is success; the low byte groups are failures of the archive or the environment, 0x00FF0000
// failures of the caller, 0xFF000000 faults of the reader itself.
using ZipResult = uint32_t;

constexpr ZipResult ZipOk = 0x00000000;
constexpr ZipResult ZipDuplicateHandle = 0x00000100;
constexpr ZipResult ZipCreateOpenFile = 0x00000200;
constexpr ZipResult ZipAllocateMemory = 0x00000300;
constexpr ZipResult ZipWriteFile = 0x00000400;
constexpr ZipResult ZipNotFound = 0x00000500;
constexpr ZipResult ZipMoreData = 0x00000600;
constexpr ZipResult ZipCorrupt = 0x00000700;
constexpr ZipResult ZipReadFile = 0x00000800;
constexpr ZipResult ZipBadArguments = 0x00010000;
constexpr ZipResult ZipNotMemory = 0x00020000;
constexpr ZipResult ZipMemorySize = 0x00030000;
constexpr ZipResult ZipPreviousError = 0x00040000;
constexpr ZipResult ZipAlreadyEnded = 0x00050000;
constexpr ZipResult ZipSizeWrong = 0x00060000;
constexpr ZipResult ZipPartiallyUnzipped = 0x00070000;
constexpr ZipResult ZipMixedUse = 0x00080000;
constexpr ZipResult ZipNotInitialised = 0x01000000;
constexpr ZipResult ZipSeekUnseekable = 0x02000000;
constexpr ZipResult ZipChangedMind = 0x04000000;
constexpr ZipResult ZipFlationError = 0x05000000;

// The fixed text of a result; "unknown zip result code" for any other value.
const char* ZipResultText(ZipResult result);

// Result of the last reader operation of the process.
ZipResult LastZipResult();

// Windows file attribute bits.
constexpr uint32_t ZipAttributeReadOnly = 0x01;
constexpr uint32_t ZipAttributeHidden = 0x02;
constexpr uint32_t ZipAttributeSystem = 0x04;
constexpr uint32_t ZipAttributeDirectory = 0x10;
constexpr uint32_t ZipAttributeArchive = 0x20;
constexpr uint32_t ZipAttributeNormal = 0x80;

constexpr int ZipNameBytes = 260;

struct ZipEntryInfo {
    int32_t index = -1;
    char name[ZipNameBytes] = {};  // as stored, NUL-terminated
    uint32_t attributes = 0;
    // Windows file times (100 ns units since 1601-01-01).
    uint64_t accessTime = 0;
    uint64_t creationTime = 0;
    uint64_t modificationTime = 0;
    int32_t compressedSize = 0;
    int32_t uncompressedSize = 0;
};

struct ZipArchive;

// Opens an archive held in memory; the bytes must stay valid and unchanged until it is closed.
// nullptr on failure, with LastZipResult saying why.
ZipArchive* OpenZip(const void* data, uint32_t length);

// Finds an entry by name (exact, or ASCII case-insensitive). 0x500 with index -1 when absent.
ZipResult FindZipEntry(ZipArchive* archive, const wchar_t* name, bool ignoreCase, int* index,
                       ZipEntryInfo* info);

// Delivers up to length uncompressed bytes of the entry: 0x600 when bytes were delivered (call
// again with the same index to continue), 0 at the end of the data.
ZipResult ExtractZipEntry(ZipArchive* archive, int index, void* buffer, uint32_t length);

void CloseZipArchive(ZipArchive* archive);

// Bytes in front of the archive that its internal offsets count.
uint32_t PackageBytesBefore(const ZipArchive* archive);

struct ZipArchiveCloser {
    void operator()(ZipArchive* archive) const { CloseZipArchive(archive); }
};
using ZipArchivePtr = std::unique_ptr<ZipArchive, ZipArchiveCloser>;

}  // namespace settings

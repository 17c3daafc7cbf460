// Opens arbitrary bytes as a ZIP archive held in memory, looks entries up by name and extracts
// them the way the client does (one call into a buffer of the declared size) and in pieces.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "zip/ZipReader.h"

namespace {

using namespace settings;

// Bounds what one entry may deliver here, so an archive that inflates without end stays cheap.
constexpr uint32_t MaxDeliveredBytes = 1 << 20;
constexpr uint32_t PieceBytes = 16384;
constexpr int EntriesByIndex = 8;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckExtractResult(ZipResult result) {
    Check(result == ZipOk || result == ZipMoreData || result == ZipFlationError ||
          result == ZipBadArguments);
}

void ExtractInPieces(ZipArchive* archive, int index) {
    std::vector<unsigned char> piece(PieceBytes);
    uint32_t delivered = 0;
    while (delivered < MaxDeliveredBytes) {
        ZipResult result = ExtractZipEntry(archive, index, piece.data(), PieceBytes);
        CheckExtractResult(result);
        if (result != ZipMoreData) {
            return;
        }
        delivered += PieceBytes;
    }
}

void FindAndExtract(ZipArchive* archive, const wchar_t* name, bool ignoreCase) {
    int index = 7;
    ZipEntryInfo info;
    ZipResult result = FindZipEntry(archive, name, ignoreCase, &index, &info);
    if (result != ZipOk) {
        Check(result == ZipNotFound && index == -1 && info.index == -1);
        return;
    }
    Check(index >= 0 && info.index == index);
    Check(std::memchr(info.name, 0, sizeof(info.name)) != nullptr);
    if (info.uncompressedSize <= 0 ||
        static_cast<uint32_t>(info.uncompressedSize) > MaxDeliveredBytes) {
        return;
    }
    std::vector<unsigned char> whole(static_cast<size_t>(info.uncompressedSize));
    CheckExtractResult(
        ExtractZipEntry(archive, index, whole.data(), static_cast<uint32_t>(whole.size())));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A heap block of exactly the input's size, so any read past its end is caught.
    std::unique_ptr<uint8_t[]> source(new uint8_t[size]);
    if (size > 0) {
        std::memcpy(source.get(), data, size);
    }
    ZipArchivePtr archive(OpenZip(source.get(), static_cast<uint32_t>(size)));
    if (!archive) {
        Check(LastZipResult() == ZipCorrupt);
        return 0;
    }
    for (const wchar_t* name : {L"config/cg.txt", L"hashdict.txt", L"a"}) {
        FindAndExtract(archive.get(), name, false);
        FindAndExtract(archive.get(), name, true);
    }
    for (int index = 0; index < EntriesByIndex; ++index) {
        ExtractInPieces(archive.get(), index);
    }
    // Back to an earlier entry after a later one was open.
    ExtractInPieces(archive.get(), 0);
    return 0;
}

/*
 * Computes the hash the dictionary keeps for a file: a CRC-32 of its content or its byte size,
 * chosen by the path's extension. FileHash hashes a caller's buffer when one is given, and
 * otherwise reads the file through HashFileAs.
 */
#include "hashdict/FileHash.h"

#include <algorithm>
#include <cwchar>
#include <string_view>

#include "cache/ScrambleHead.h"
#include "hashdict/Crc32.h"
#include "hashdict/HashedSuffixes.h"
#include "support/Stream.h"

namespace service {
namespace {

// Read size per step; the CRC is continued across chunks, so the result does not depend on it.
constexpr int64_t HashChunkBytes = 1024;

int32_t HashFileContent(const wchar_t* path, bool scrambled) {
    hoplib::stream::CFileStream file(path, hoplib::stream::ModeOpenReadWrite);
    uint32_t crc = 0;
    unsigned char chunk[HashChunkBytes];
    bool first = true;
    for (;;) {
        int64_t got = file.Read(chunk, HashChunkBytes);
        // A read of zero or less ends the loop, so a file that yields nothing keeps crc 0.
        if (got <= 0) {
            break;
        }
        // Only the first chunk's head is unscrambled, in this local copy, capped at
        // ScrambledHeadBytes or at the bytes read when the file is shorter.
        if (first && scrambled) {
            cache::ScrambleHead(
                chunk, static_cast<size_t>(std::min<int64_t>(got, cache::ScrambledHeadBytes)));
        }
        first = false;
        crc = Crc32Update(crc, chunk, static_cast<size_t>(got));
    }
    return static_cast<int32_t>(crc);
}

int32_t HashFileSize(const wchar_t* path) {
    hoplib::stream::CFileStream file(path, hoplib::stream::ModeOpenReadWrite);
    if (file.Handle() < 0) {
        return -1;
    }
    // Only the low 32 bits are kept, then read as signed: 3,000,000,000 bytes gives
    // -1,294,967,296.
    return static_cast<int32_t>(static_cast<uint32_t>(file.GetSize()));
}

}  // namespace

HashKind HashKindOf(const wchar_t* path) {
    if (path == nullptr) {
        return HashKind::None;
    }
    // The last dot anywhere in the path counts, even one in a folder name.
    const wchar_t* dot = std::wcsrchr(path, L'.');
    if (dot == nullptr) {
        return HashKind::None;
    }
    return IsHashedSuffix(std::wstring_view(dot + 1)) ? HashKind::Content : HashKind::Size;
}

int32_t Crc32Of(const void* bytes, size_t size) {
    return static_cast<int32_t>(Crc32Update(0, bytes, size));
}

int32_t HashFileAs(HashKind kind, const wchar_t* path, bool scrambled) {
    switch (kind) {
        case HashKind::Content:
            return HashFileContent(path, scrambled);
        case HashKind::Size:
            return HashFileSize(path);
        case HashKind::None:
            break;
    }
    return 0;
}

int32_t FileHash(const wchar_t* path, const void* buffer, int64_t size, bool scrambled) {
    HashKind kind = HashKindOf(path);
    // With a buffer, a Size kind takes the given size instead of the file's; a None kind falls
    // through to HashFileAs and gives 0.
    if (kind != HashKind::None && buffer != nullptr && size > 0) {
        return kind == HashKind::Content ? Crc32Of(buffer, static_cast<size_t>(size))
                                         : static_cast<int32_t>(static_cast<uint32_t>(size));
    }
    return HashFileAs(kind, path, scrambled);
}

}  // namespace service

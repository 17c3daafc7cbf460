/*
 * Serves a cached resource into a reply packet only when the file matches the expected hash.
 * VerifiedFileMemo lets a file already matched and unchanged skip both reading and hashing. A file
 * hashed by size is checked from its size alone. In both of those cases the plain head comes from
 * memory and the rest is attached as a file tail; any other file is read whole into the packet and
 * hashed there.
 */
#include "service/CachedResource.h"

#include <algorithm>

#include "cache/CachedFile.h"
#include "cache/OpenFileCache.h"
#include "cache/ScrambleHead.h"
#include "hashdict/FileHash.h"
#include "service/VerifiedFileMemo.h"
#include "support/Utf8.h"

namespace service {
namespace {

using cache::CachedFile;
using hoplib::inet::socket::CDataPacket;

// Keeps the low 32 bits: a size of 2^32 + 5 hashes to 5.
int32_t SizeHash(int64_t size) {
    return static_cast<int32_t>(static_cast<uint32_t>(size));
}

int32_t HashOfPlainBytes(HashKind kind, const uint8_t* plain, size_t size) {
    switch (kind) {
        case HashKind::Content:
            return Crc32Of(plain, size);
        case HashKind::Size:
            return SizeHash(static_cast<int64_t>(size));
        // HashKind::None gives 0, so such a file passes only when expectedHash is 0.
        case HashKind::None:
            break;
    }
    return 0;
}

size_t HeadBytesOf(int64_t size) {
    // Files shorter than the scrambled head are held whole as head.
    return std::min(static_cast<size_t>(size), cache::ScrambledHeadBytes);
}

// The plain head from memory, the rest of the file as the packet's file tail.
size_t AppendHeadAndFileTail(const CachedFile& file, const uint8_t* head, size_t headBytes,
                             CDataPacket& packet) {
    auto size = static_cast<size_t>(file.Identity().size);
    packet.Append(head, headBytes);
    if (size > headBytes) {
        packet.AttachFileTail(file.Descriptor(), static_cast<int64_t>(headBytes),
                              static_cast<int64_t>(size - headBytes));
    }
    // Returns the full content size, though the packet itself holds only the head bytes.
    return size;
}

}  // namespace

std::optional<size_t> AppendCurrentCachedResource(const std::wstring& path, HashKind kind,
                                                  int32_t expectedHash, VerifiedFileMemo& memo,
                                                  cache::OpenFileCache& openFiles, uint64_t nowTick,
                                                  CDataPacket& packet) {
    std::optional<CachedFile> file = openFiles.Open(hoplib::string::WideToUtf8(path));
    if (!file) {
        return std::nullopt;
    }
    const cache::FileIdentity identity = file->Identity();
    if (const VerifiedFileMemo::Entry* known = memo.Find(identity, expectedHash, nowTick)) {
        // Memo hit: no read and no hash; the stored plain head is used.
        return AppendHeadAndFileTail(*file, known->head.data(), known->headBytes, packet);
    }
    // Taken before the read and passed to Remember together with the identity.
    int64_t readStartNs = memo.WallNow();
    size_t headBytes = HeadBytesOf(identity.size);
    if (kind == HashKind::Size) {
        // The size the file system gives is all there is to check.
        uint8_t head[cache::ScrambledHeadBytes];
        // The head is still read, both for the packet and for the memo; a short read rejects the
        // file.
        if (SizeHash(identity.size) != expectedHash || file->ReadPlainHead(head) != headBytes) {
            return std::nullopt;
        }
        memo.Remember(identity, expectedHash, head, headBytes, nowTick, readStartNs);
        return AppendHeadAndFileTail(*file, head, headBytes, packet);
    }
    // Room for the whole file is reserved in the packet, so the hashed bytes are the bytes that
    // get sent.
    uint8_t* plain = packet.ReserveTail(static_cast<size_t>(identity.size));
    size_t got = file->ReadPlain(plain);
    // Hashes what was actually read; on a mismatch the reserved tail is never committed.
    if (HashOfPlainBytes(kind, plain, got) != expectedHash) {
        return std::nullopt;
    }
    // Only a complete read is remembered, since the memo entry is keyed on the full identity.
    if (got == static_cast<size_t>(identity.size)) {
        memo.Remember(identity, expectedHash, plain, headBytes, nowTick, readStartNs);
    }
    packet.CommitTail(got);
    return got;
}

}  // namespace service

#pragma once

#include <cstddef>
#include <cstdint>

namespace service {

enum class HashKind {
    None,     // no path or no extension: the hash is 0
    Content,  // CRC-32 of the plain content
    Size,     // the size in bytes (low 32 bits)
};

// How a file is hashed, decided by the extension of its path (the text after the last '.').
HashKind HashKindOf(const wchar_t* path);

// zlib's CRC-32 of the bytes, read as a signed 32-bit value.
int32_t Crc32Of(const void* bytes, size_t size);

// The file at path hashed the given way (None gives 0). Callers that know the file by a name
// relative to a folder decide the kind from that name, so that dots in the folders above it do
// not count.
int32_t HashFileAs(HashKind kind, const wchar_t* path, bool scrambled);

// The hash the dictionary holds for a file: by content or by size as HashKindOf says. With a buffer
// and a size above 0 the buffer is hashed; otherwise the file at path. With scrambled set, the
// file's head is unscrambled before hashing (the file is not changed). A file that cannot be
// opened hashes as 0 by content and -1 by size.
int32_t FileHash(const wchar_t* path, const void* buffer, int64_t size, bool scrambled);

}  // namespace service

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "hashdict/FileHash.h"
#include "net/DataPacket.h"

namespace cache {
class OpenFileCache;
}

namespace service {

class VerifiedFileMemo;

// Appends the plain content of the cached resource file at path (opened through openFiles) to
// packet when the file is current, that is when its hash (as FileHash computes it) equals
// expectedHash. Returns the content size; nothing, with the packet unchanged, when the file cannot
// be read or differs.
//
// A file the memo knows unchanged since it matched, and a file hashed by size whose size matches,
// go out as their plain head from memory and the rest as a file tail of the packet, sent straight
// from the file. Any other file is read whole into the packet and hashed there, so the bytes
// judged are the bytes served even when the cache writer replaces the file meanwhile; when it
// matches, the memo learns it.
std::optional<size_t> AppendCurrentCachedResource(const std::wstring& path, HashKind kind,
                                                  int32_t expectedHash, VerifiedFileMemo& memo,
                                                  cache::OpenFileCache& openFiles, uint64_t nowTick,
                                                  hoplib::inet::socket::CDataPacket& packet);

}  // namespace service

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "net/DataPacket.h"
#include "service/FileHash.h"

namespace service {

// Reads a cached resource file in one pass straight into the room behind the end of packet and
// keeps it only when it is current. The bytes read are unscrambled in place and hashed the way
// FileHash hashes the file, so the bytes judged are the bytes served even when the cache writer
// replaces the file meanwhile. Returns how many bytes were appended; nothing, with the packet's
// data unchanged, when the file cannot be read or its hash, taken the given way, differs from
// expectedHash.
std::optional<size_t> AppendCurrentCachedResource(const std::wstring& path, HashKind kind,
                                                  int32_t expectedHash,
                                                  hoplib::inet::socket::CDataPacket& packet);

}  // namespace service

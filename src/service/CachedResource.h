#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace service {

// Reads a cached resource file in one pass and keeps it only when it is current. The bytes read are
// unscrambled in place and hashed the way FileHash hashes the file, so the bytes judged are the
// bytes served even when the cache writer replaces the file meanwhile. False when the file cannot
// be read or its hash differs from expectedHash; plain then holds nothing useful.
bool ReadCurrentCachedResource(const std::wstring& path, int32_t expectedHash,
                               std::vector<uint8_t>& plain);

}  // namespace service

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cache {

// Stores body at path in the cache format (its first 256 bytes scrambled; body is scrambled in
// place). Missing folders are created. The bytes go to a temporary file in the same folder that
// is then renamed over path, so readers never see a half-written file. False when the file could
// not be written; nothing is left behind then.
bool WriteCacheFile(const std::wstring& path, std::vector<uint8_t>& body);

}  // namespace cache

#pragma once

#include <cstdint>
#include <vector>

#include "zip/ZipReader.h"

namespace settings {

// Reads the whole entry at index into bytes. ZipOk only when the entry delivered exactly the
// uncompressed size its directory record states and the bytes match its CRC-32. An entry stating
// more than maxBytes gives ZipMemorySize before anything is allocated; data that ends early,
// fails to inflate or does not match gives ZipCorrupt. bytes is empty on every failure.
ZipResult ReadWholeZipEntry(ZipArchive* archive, int index, uint32_t maxBytes,
                            std::vector<unsigned char>& bytes);

}  // namespace settings

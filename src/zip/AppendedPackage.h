#pragma once

#include <cstdint>

#include "zip/ZipReader.h"

namespace settings {

// Opens the archive appended to an executable file's bytes at start (start below size). Its
// offsets may count from its own start (an archive built alone and then appended) or, when that
// reading fails, from the start of the file; either way its end record and central directory lie
// in the appended part. nullptr on failure, with LastZipResult saying why.
ZipArchive* OpenAppendedPackage(const unsigned char* file, uint32_t size, uint32_t start);

}  // namespace settings

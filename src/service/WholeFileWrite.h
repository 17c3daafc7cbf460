#pragma once

#include <cstddef>
#include <string>

namespace service {

// Writes the bytes to a temporary file beside path and renames it over path, so that a reader
// sees the old file or the whole new one, never a torn one. Every write is checked, short writes
// included. 0 on success, else the error number (a write that makes no progress counts as
// ENOSPC); the temporary file never stays behind.
int WriteWholeFileReplacing(const std::string& path, const void* bytes, size_t size);

}  // namespace service

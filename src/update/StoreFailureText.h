#pragma once

#include <string>

namespace update {

// Status while a download whose hash does not match is asked for again; retry counts from 1.
std::wstring HashMismatchStatus(int retry);
// Status while a download cannot be written to path (error: an error number).
std::wstring WriteFailureStatus(const std::wstring& path, int error);

}  // namespace update

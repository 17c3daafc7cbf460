#pragma once

namespace hoplib {

// Copies the system's text for an error code into buffer (capacity in wchar_t units), trimmed of
// trailing units whose low byte is 0x32 or less, cut and terminated when it does not fit. Reports
// the full trimmed length through outLength. A null buffer only reports the length.
void FormatSystemError(int errorCode, wchar_t* buffer, int capacity, int* outLength);

}  // namespace hoplib

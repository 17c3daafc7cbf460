#pragma once

namespace hoplib {

// Receives every log line: level (2 progress, 3 error), text and its length in wchar_t units.
using LogSink = int (*)(int level, const wchar_t* text, int length);

constexpr int LogLevelProgress = 2;
constexpr int LogLevelError = 3;
constexpr int LogBufferUnits = 1024;

// Installs the process-wide sink; nullptr removes it. Returns the previous one.
LogSink SetLogSink(LogSink sink);

// With no sink both return 0 at once and format nothing.
int Log(int level, const wchar_t* format, ...);
// Level 3; appends " <code> " and the system's text for the error code.
int LogError(int errorCode, const wchar_t* format, ...);

}  // namespace hoplib

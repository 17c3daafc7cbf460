#include "support/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cwchar>
#include <mutex>

#include "support/SystemError.h"

namespace hoplib {
namespace {

std::atomic<LogSink> g_sink{nullptr};
std::mutex g_logLock;
wchar_t g_buffer[LogBufferUnits];

// vswprintf fails on overflow instead of cutting, so a long line is cut here to the last unit that
// fits (1023 of text and the terminator).
int FormatInto(wchar_t* buffer, int capacity, const wchar_t* format, va_list args) {
    if (capacity <= 0) {
        return 0;
    }
    va_list copy;
    va_copy(copy, args);
    int written = std::vswprintf(buffer, static_cast<size_t>(capacity), format, copy);
    va_end(copy);
    if (written >= 0) {
        return written;
    }
    // Too long (or an encoding failure): grow a scratch buffer until it fits, then cut.
    for (size_t scratchUnits = static_cast<size_t>(capacity) * 4; scratchUnits <= (1u << 24);
         scratchUnits *= 4) {
        auto* scratch = new wchar_t[scratchUnits];
        va_copy(copy, args);
        written = std::vswprintf(scratch, scratchUnits, format, copy);
        va_end(copy);
        if (written >= 0) {
            int kept = written < capacity - 1 ? written : capacity - 1;
            std::wmemcpy(buffer, scratch, static_cast<size_t>(kept));
            buffer[kept] = L'\0';
            delete[] scratch;
            return kept;
        }
        delete[] scratch;
    }
    buffer[0] = L'\0';
    return 0;
}

}  // namespace

LogSink SetLogSink(LogSink sink) {
    return g_sink.exchange(sink);
}

namespace {

// Formats under the log lock and hands the line to the sink; appendError adds the error's code
// and system text. With no sink nothing is formatted.
int Emit(int level, const int* appendError, const wchar_t* format, va_list args) {
    if (g_sink.load() == nullptr) {
        return 0;
    }
    std::lock_guard guard(g_logLock);
    LogSink sink = g_sink.load();
    if (sink == nullptr) {
        return 0;
    }
    int length = FormatInto(g_buffer, LogBufferUnits, format, args);
    if (appendError != nullptr) {
        int codeLength = std::swprintf(
            g_buffer + length, static_cast<size_t>(LogBufferUnits - length), L" %d ", *appendError);
        if (codeLength > 0) {
            length += codeLength;
            int textLength = 0;
            FormatSystemError(*appendError, g_buffer + length, LogBufferUnits - length,
                              &textLength);
            length += std::min(textLength, LogBufferUnits - length - 1);
        }
    }
    return sink(level, g_buffer, length);
}

}  // namespace

int Log(int level, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int result = Emit(level, nullptr, format, args);
    va_end(args);
    return result;
}

int LogError(int errorCode, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int result = Emit(LogLevelError, &errorCode, format, args);
    va_end(args);
    return result;
}

}  // namespace hoplib

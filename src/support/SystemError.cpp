/*
 * Turns an error code into wide system text: strerror_r fills a narrow scratch buffer, and the
 * text is widened from UTF-8, trimmed and copied into the caller's buffer.
 */
#include "support/SystemError.h"

#include <cstring>
#include <cwchar>

#include "support/Utf8.h"

namespace hoplib {

namespace {
constexpr int ScratchUnits = 2048;
}

void FormatSystemError(int errorCode, wchar_t* buffer, int capacity, int* outLength) {
    char narrow[ScratchUnits];
    // GNU strerror_r returns the text, which may not live in our buffer.
    const char* text = strerror_r(errorCode, narrow, sizeof narrow);
    std::wstring wide = string::Utf8ToWide(text);
    if (wide.size() >= ScratchUnits) {
        wide.resize(ScratchUnits - 1);
    }
    while (!wide.empty() && (static_cast<unsigned>(wide.back()) & 0xFFu) <= 0x32u) {
        wide.pop_back();
    }
    int length = static_cast<int>(wide.size());
    if (outLength != nullptr) {
        *outLength = length;
    }
    if (buffer == nullptr || capacity <= 0) {
        return;
    }
    // outLength was already set to the uncut length, so a caller can tell the copy was cut when
    // that length is capacity or more.
    if (length < capacity) {
        std::wmemcpy(buffer, wide.data(), wide.size());
        buffer[length] = L'\0';
    } else {
        std::wmemcpy(buffer, wide.data(), static_cast<size_t>(capacity));
        buffer[capacity - 1] = L'\0';
    }
}

}  // namespace hoplib

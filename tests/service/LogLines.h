#pragma once

#include <string>
#include <vector>

namespace service::testing {

// Records every log line while it exists (one at a time per process).
class LogLines {
public:
    LogLines();
    ~LogLines();
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::vector<std::wstring> Lines() const;
    // True when a line at that level starts with text.
    bool Has(int level, const std::wstring& text) const;
    // Waits up to the time-out for such a line.
    bool WaitFor(int level, const std::wstring& text, int timeoutMs = 30000) const;
};

}  // namespace service::testing

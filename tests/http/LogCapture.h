#pragma once

#include <string>
#include <utility>
#include <vector>

// Installs a log sink that records every line for the lifetime of the object.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::pair<int, std::wstring>> Lines() const;
    bool Contains(int level, const std::wstring& text) const;
};

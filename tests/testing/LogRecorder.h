#pragma once

#include <condition_variable>
#include <string>
#include <string_view>
#include <vector>

#include "support/Log.h"

namespace testsupport {

struct LogLine {
    int level;
    std::wstring text;
};

// Records every log line while it exists. Sinks are called from any thread, so all queries are
// safe while servers keep logging. One recorder at a time per process; on destruction the sink
// that was installed before it is put back. Making a second one while one exists throws.
class LogRecorder {
public:
    static constexpr int DefaultWaitMs = 20000;

    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<LogLine> Lines() const;
    // A line at any level containing text.
    bool Contains(std::wstring_view text) const;
    // A line at that level containing text.
    bool Contains(int level, std::wstring_view text) const;
    // A line at that level starting with prefix.
    bool HasPrefix(int level, std::wstring_view prefix) const;
    // Lines at any level containing text.
    int Count(std::wstring_view text) const;
    // Waits until a line at any level contains text; the time-out only bounds a failure.
    bool WaitFor(std::wstring_view text, int timeoutMs = DefaultWaitMs) const;

private:
    static int Record(int level, const wchar_t* text, int length);

    std::vector<LogLine> m_lines;
    mutable std::condition_variable m_added;
    hoplib::LogSink m_previousSink = nullptr;
};

}  // namespace testsupport

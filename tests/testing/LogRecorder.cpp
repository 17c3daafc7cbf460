/*
 * Captures log lines by installing a static sink that appends each line to the one registered
 * recorder under a process-wide mutex. Queries copy or scan the lines under that same mutex, and
 * WaitFor sleeps on a condition variable that every recorded line signals. The constructor
 * registers the recorder before it installs the sink, and the destructor restores the previous
 * sink before it unregisters, so the sink writes only to a registered recorder.
 */
#include "testing/LogRecorder.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>

namespace testsupport {

namespace {

// The sink is a plain function, so it finds the live recorder through here. Cleared under the
// lock before the recorder goes away, so a late line from a server thread is dropped instead of
// reaching freed memory.
std::mutex g_lock;
LogRecorder* g_active = nullptr;

bool HasText(const LogLine& line, std::wstring_view text) {
    return line.text.find(text) != std::wstring::npos;
}

template <typename Match>
bool AnyLine(const std::vector<LogLine>& lines, Match match) {
    return std::any_of(lines.begin(), lines.end(), match);
}

}  // namespace

// Registration comes first so a line arriving right after the sink is installed already has a
// target; the throw for a second recorder happens before any sink is changed.
LogRecorder::LogRecorder() {
    {
        std::lock_guard hold(g_lock);
        if (g_active != nullptr) {
            throw std::logic_error("only one LogRecorder may exist at a time");
        }
        g_active = this;
    }
    m_previousSink = hoplib::SetLogSink(&LogRecorder::Record);
}

LogRecorder::~LogRecorder() {
    hoplib::SetLogSink(m_previousSink);
    std::lock_guard hold(g_lock);
    g_active = nullptr;
}

// Copies exactly length wide characters, so the text need not be null-terminated. The length is
// returned whether or not a recorder is registered.
int LogRecorder::Record(int level, const wchar_t* text, int length) {
    std::lock_guard hold(g_lock);
    if (g_active != nullptr) {
        g_active->m_lines.push_back({level, std::wstring(text, static_cast<size_t>(length))});
        g_active->m_added.notify_all();
    }
    return length;
}

std::vector<LogLine> LogRecorder::Lines() const {
    std::lock_guard hold(g_lock);
    return m_lines;
}

// Count takes g_lock itself, so this overload must not hold it around the call, because std::mutex
// is not recursive.
bool LogRecorder::Contains(std::wstring_view text) const {
    return Count(text) > 0;
}

bool LogRecorder::Contains(int level, std::wstring_view text) const {
    std::lock_guard hold(g_lock);
    return AnyLine(m_lines,
                   [&](const LogLine& line) { return line.level == level && HasText(line, text); });
}

bool LogRecorder::HasPrefix(int level, std::wstring_view prefix) const {
    std::lock_guard hold(g_lock);
    return AnyLine(m_lines, [&](const LogLine& line) {
        return line.level == level && line.text.starts_with(prefix);
    });
}

int LogRecorder::Count(std::wstring_view text) const {
    std::lock_guard hold(g_lock);
    return static_cast<int>(std::count_if(
        m_lines.begin(), m_lines.end(), [&](const LogLine& line) { return HasText(line, text); }));
}

// The predicate runs before the first wait, so a line recorded earlier returns true at once.
// Record notifies under g_lock, the mutex this wait releases, so no notification is missed between
// the check and the sleep.
bool LogRecorder::WaitFor(std::wstring_view text, int timeoutMs) const {
    std::unique_lock hold(g_lock);
    return m_added.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
        return AnyLine(m_lines, [&](const LogLine& line) { return HasText(line, text); });
    });
}

}  // namespace testsupport

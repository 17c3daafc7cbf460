/*
 * Captures log output for tests. The constructor clears a shared buffer and installs Record as the
 * hoplib log sink, and the destructor removes the sink. Lines, Has and WaitFor read the same
 * buffer under the same mutex, so lines logged from any thread can be checked. The buffer is
 * file-level, so overlapping LogLines objects would share and clear it.
 */
#include "LogLines.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "support/Log.h"

namespace service::testing {
namespace {

// Guards g_lines, since Record runs on whatever thread logs while the test thread reads.
std::mutex g_lock;
std::vector<std::pair<int, std::wstring>> g_lines;

// Copies exactly length characters, so the text need not be terminated, and returns length to the
// sink.
int Record(int level, const wchar_t* text, int length) {
    std::lock_guard hold(g_lock);
    g_lines.emplace_back(level, std::wstring(text, static_cast<size_t>(length)));
    return length;
}

}  // namespace

LogLines::LogLines() {
    {
        std::lock_guard hold(g_lock);
        // Clearing before the sink is installed drops lines kept from an earlier LogLines.
        g_lines.clear();
    }
    hoplib::SetLogSink(&Record);
}

LogLines::~LogLines() {
    // Captured lines stay in g_lines after this; the next constructor clears them.
    hoplib::SetLogSink(nullptr);
}

std::vector<std::wstring> LogLines::Lines() const {
    std::lock_guard hold(g_lock);
    std::vector<std::wstring> lines;
    for (const auto& line : g_lines) {
        lines.push_back(line.second);
    }
    return lines;
}

bool LogLines::Has(int level, const std::wstring& text) const {
    std::lock_guard hold(g_lock);
    for (const auto& line : g_lines) {
        // This is a prefix test: L"fetch failed: a.swf" matches the text L"fetch failed", while a
        // line shorter than the text never matches.
        if (line.first == level && line.second.compare(0, text.size(), text) == 0) {
            return true;
        }
    }
    return false;
}

bool LogLines::WaitFor(int level, const std::wstring& text, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!Has(level, text)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Polls every 5 ms; a line that is already present returns true even with a zero time-out.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace service::testing

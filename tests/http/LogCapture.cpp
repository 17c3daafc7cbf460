#include "LogCapture.h"

#include <mutex>

#include "support/Log.h"

namespace {

// The sink is a plain function, so what it records lives here.
std::mutex g_lock;
std::vector<std::pair<int, std::wstring>> g_lines;

int Record(int level, const wchar_t* text, int length) {
    std::lock_guard hold(g_lock);
    g_lines.emplace_back(level, std::wstring(text, static_cast<size_t>(length)));
    return length;
}

}  // namespace

LogCapture::LogCapture() {
    {
        std::lock_guard hold(g_lock);
        g_lines.clear();
    }
    hoplib::SetLogSink(Record);
}

LogCapture::~LogCapture() {
    hoplib::SetLogSink(nullptr);
}

std::vector<std::pair<int, std::wstring>> LogCapture::Lines() const {
    std::lock_guard hold(g_lock);
    return g_lines;
}

bool LogCapture::Contains(int level, const std::wstring& text) const {
    for (const auto& [lineLevel, line] : Lines()) {
        if (lineLevel == level && line.find(text) != std::wstring::npos) {
            return true;
        }
    }
    return false;
}

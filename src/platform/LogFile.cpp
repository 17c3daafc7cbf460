/*
 * Sends the program's log lines to a file chosen by the environment. LogFilePathFromEnvironment
 * works out the path, and InstallLogFile opens it for appending and registers WriteLogLine as the
 * log sink. From then on every line goes through the shared file handle.
 */
#include "platform/LogFile.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "support/Log.h"
#include "support/Utf8.h"

namespace platform {

namespace {

std::FILE* g_logFile = nullptr;

// Runs under the log lock, so lines never interleave.
int WriteLogLine(int level, const wchar_t* text, int length) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string line =
        hoplib::string::WideToUtf8(std::wstring_view(text, static_cast<size_t>(length)));
    // Each line holds the local time with milliseconds, the level number and the text as UTF-8;
    // for example, a tv_nsec of 123456789 gives .123. The flush makes each line reach the file at
    // once.
    std::fprintf(g_logFile, "%s.%03ld %d %s\n", stamp, now.tv_nsec / 1000000, level, line.c_str());
    std::fflush(g_logFile);
    return length;
}

}  // namespace

std::string LogFilePathFromEnvironment() {
    const char* setting = std::getenv("LAUNCHER_LOG");
    // Unset, empty or 0 turns logging off, 1 picks the default path, and any other value is used
    // as the path itself.
    if (setting == nullptr || *setting == '\0' || std::string_view(setting) == "0") {
        return {};
    }
    if (std::string_view(setting) != "1") {
        return setting;
    }
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    // XDG_STATE_HOME is used when it is non-empty, otherwise HOME/.local/state. A missing HOME
    // becomes ".", giving ./.local/state/launcher/launcher.log.
    std::filesystem::path base =
        state != nullptr && *state != '\0'
            ? std::filesystem::path(state)
            : std::filesystem::path(home != nullptr ? home : ".") / ".local/state";
    return (base / "launcher" / "launcher.log").string();
}

bool InstallLogFile(const std::string& path) {
    std::error_code code;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        // A folder that cannot be made is not an error here; fopen then fails and decides the
        // result.
        std::filesystem::create_directories(parent, code);
    }
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr) {
        return false;
    }
    // The sink lives until the process ends.
    g_logFile = file;
    hoplib::SetLogSink(WriteLogLine);
    return true;
}

}  // namespace platform

/*
 * Finds renderer processes descended from a given process by scanning /proc. An entry with a
 * numeric name whose command line contains "--type=renderer" is kept when its parent chain, read
 * from /proc/PID/stat, reaches the ancestor. A process that exits mid-scan reads as empty files
 * and so is skipped or ends the walk.
 */
#include "testing/PageProcesses.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace testsupport {

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stat line is "PID (comm) STATE PPID ...", and comm may itself hold ')' or spaces. For "12
// (a) b) S 45 ...", the last ')' leaves "S 45 ...", giving state 'S' and parent 45.
pid_t ParentOf(pid_t pid) {
    const std::string text = ReadAll("/proc/" + std::to_string(pid) + "/stat");
    // The field after the command name, which ends at the last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 > text.size()) {
        return 0;
    }
    std::istringstream rest(text.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

bool IsDescendantOf(pid_t pid, pid_t ancestor) {
    // The walk stops at 1 or at 0, which is returned for unreadable stat files. The pid itself is
    // checked first, so a renderer matches when it is the ancestor.
    for (pid_t at = pid; at > 1; at = ParentOf(at)) {
        if (at == ancestor) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<pid_t> PageProcessesOf(pid_t ancestor) {
    std::vector<pid_t> found;
    std::error_code error;
    // The error_code form turns an unreadable /proc into an empty result instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::atoi(name.c_str()));
        const std::string command = ReadAll(entry.path() / "cmdline");
        if (command.find("--type=renderer") != std::string::npos && IsDescendantOf(pid, ancestor)) {
            found.push_back(pid);
        }
    }
    return found;
}

}  // namespace testsupport

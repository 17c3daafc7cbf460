#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A program started with its standard input and output on pipes; killed at destruction if it
// still runs.
class ChildProcess {
public:
    // environment entries ("NAME=value") are added to this process's environment.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // The next line of standard output; empty when none came in time or output ended.
    std::optional<std::string> ReadLine(int timeoutMs = 30000);
    // Writes text and a line break to the standard input.
    void WriteLine(const std::string& text);
    void Signal(int signal);
    // The exit code, or empty when the process did not end normally in time.
    std::optional<int> Wait(int timeoutMs = 30000);

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_buffered;
};

// Path of an executable of the build's bin folder (LAUNCHER_BIN_DIR).
std::string BinPath(const std::string& name);

}  // namespace testsupport

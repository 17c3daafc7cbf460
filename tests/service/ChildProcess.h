#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace service::testing {

// A tool started from the build's bin folder with its standard output on a pipe.
class ChildProcess {
public:
    // environment entries ("NAME=value") are added to this process's environment.
    ChildProcess(const std::string& tool, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    // The next line of standard output; empty when none came in time or output ended.
    std::optional<std::string> ReadLine(int timeoutMs = 30000);
    void Signal(int signal);
    // The exit code, or empty when the process did not end normally in time.
    std::optional<int> Wait(int timeoutMs = 30000);

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_buffered;
};

// Path of a tool in the build's bin folder.
std::string ToolPath(const std::string& tool);

}  // namespace service::testing

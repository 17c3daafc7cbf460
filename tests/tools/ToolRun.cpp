/*
 * Runs a built tool to its end in a child process made with fork and execv. Its standard output
 * and error go to two files in a fresh folder under /tmp. The parent waits for the child, reads
 * both files into an Outcome and removes the folder. exitCode stays -1 unless the child ended
 * normally.
 */
#include "ToolRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/ChildProcess.h"

namespace tooltest {

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

Outcome RunTool(const std::string& tool, const std::vector<std::string>& arguments) {
    char folderTemplate[] = "/tmp/tool-run-XXXXXX";
    const std::filesystem::path folder = mkdtemp(folderTemplate);
    const std::filesystem::path outPath = folder / "out";
    const std::filesystem::path errPath = folder / "err";
    const std::string program = testsupport::BinPath(tool);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    Outcome outcome;
    const pid_t pid = fork();
    if (pid == 0) {
        // Runs in the child only. The files are opened and put in place of stdout and stderr
        // before exec, so everything the tool prints lands in them.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // Lets Qt-based tools start without a display.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails: 127 reports that the tool could not be run.
        _exit(127);
    }
    int status = 0;
    // A child killed by a signal, or a failed fork or wait, leaves exitCode at -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    }
    outcome.out = ReadAll(outPath);
    outcome.err = ReadAll(errPath);
    std::filesystem::remove_all(folder);
    return outcome;
}

}  // namespace tooltest

// Every operator tool explains itself on --help and -h, and refuses bad usage with its usage on
// standard error and exit code 2.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/ChildProcess.h"

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a tool with its standard output and error captured in files of a temporary folder.
Outcome RunTool(const std::string& tool, const std::vector<std::string>& arguments) {
    char folderTemplate[] = "/tmp/tool-usage-XXXXXX";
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
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    }
    outcome.out = ReadAll(outPath);
    outcome.err = ReadAll(errPath);
    std::filesystem::remove_all(folder);
    return outcome;
}

class ToolUsageTest : public testing::TestWithParam<std::string> {};

TEST_P(ToolUsageTest, HelpGoesToStandardOutputAndSucceeds) {
    const std::string& tool = GetParam();
    for (const char* flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        const Outcome outcome = RunTool(tool, {flag});
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.out.rfind("usage: " + tool + " ", 0), 0u) << outcome.out;
        // More than the synopsis: what the tool does.
        EXPECT_GT(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 2);
        EXPECT_EQ(outcome.err, "");
    }
}

TEST_P(ToolUsageTest, HelpAnywhereOnTheCommandLineWins) {
    const Outcome outcome = RunTool(GetParam(), {"some-folder", "--help"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists("some-folder"));
    EXPECT_NE(outcome.out.find("usage: "), std::string::npos);
}

TEST_P(ToolUsageTest, BadUsageGoesToStandardErrorWithCodeTwo) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{}, {"--no-such-option", "x", "y"}}) {
        const Outcome outcome = RunTool(GetParam(), arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.rfind("usage: " + GetParam() + " ", 0), 0u) << outcome.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolUsageTest,
                         testing::Values("launcher-pack", "launcher-content", "resource-server",
                                         "skin-gallery", "demo-art"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace

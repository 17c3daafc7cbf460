// Every operator tool explains itself on --help and -h, and refuses bad usage with its usage on
// standard error and exit code 2.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolRun.h"

namespace {

using tooltest::Outcome;
using tooltest::RunTool;

// Each test runs once per tool name given in the instantiation below.
class ToolUsageTest : public testing::TestWithParam<std::string> {};

TEST_P(ToolUsageTest, HelpGoesToStandardOutputAndSucceeds) {
    const std::string& tool = GetParam();
    for (const char* flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        const Outcome outcome = RunTool(tool, {flag});
        EXPECT_EQ(outcome.exitCode, 0);
        // Help must begin with "usage: " followed by the tool's own name and a blank, and must be
        // printed on standard output.
        EXPECT_EQ(outcome.out.rfind("usage: " + tool + " ", 0), 0u) << outcome.out;
        // More than the synopsis: what the tool does.
        EXPECT_GT(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 2);
        EXPECT_EQ(outcome.err, "");
    }
}

TEST_P(ToolUsageTest, HelpAnywhereOnTheCommandLineWins) {
    // A folder argument given together with --help must neither be acted on nor created in the
    // current folder.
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

// Generates one suite per tool.
INSTANTIATE_TEST_SUITE_P(Tools, ToolUsageTest,
                         testing::Values("launcher-pack", "launcher-content", "resource-server",
                                         "skin-gallery", "demo-art"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             // gtest accepts only letters, digits and '_' in parameter names, so
                             // "launcher-pack" becomes "launcherpack".
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace

/*
 * Checks that launcher-pack validates the socketTargets setting in config/cg.txt. It accepts a
 * valid list and, for a bad list, refuses to write any output and names the offending entry
 * exactly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RunProcess.h"
#include "TestPackage.h"
#include "testing/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BinPath;

// Truncates cg.txt and removes the output before each run, so a second call cannot see the file or
// the output left by the first.
testrun::Result PackWithTargets(const testpkg::TempDir& dir, const std::string& targets) {
    const fs::path folder = dir.Path() / "package";
    fs::create_directories(folder / "config");
    std::ofstream(folder / "config/cg.txt", std::ios::binary | std::ios::trunc)
        << "[global]\nlinkCount=1\nsocketTargets=" << targets << "\n";
    const fs::path output = dir.Path() / "out";
    fs::remove(output);
    return testrun::Run(
        {BinPath("launcher-pack"), BinPath("Launcher"), folder.string(), "-o", output.string()});
}

TEST(LaunchPackTest, RefusesAMalformedSocketTargetAndNamesIt) {
    testpkg::TempDir dir;
    // A space after the comma is accepted, and a port range such as 8000-8003 is accepted next to
    // a single port.
    EXPECT_EQ(PackWithTargets(dir, "s1.game.example:8000-8003, chat.game.example:9100").exitCode,
              0);
    const testrun::Result refused =
        PackWithTargets(dir, "s1.game.example:8000-8003,chat.game.example");
    // The only change from the accepted list is the missing :9100, so the refusal is caused by
    // that entry alone.
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(refused.err,
              "launcher-pack: config/cg.txt: socketTargets: bad entry \"chat.game.example\": no "
              "port\n");
    EXPECT_FALSE(fs::exists(dir.Path() / "out"));
}

}  // namespace

/*
 * Runs the Launcher client and the launcher-pack tool as child processes and checks their exit
 * codes and output. Packages are built in two ways. PackUnchecked appends a ZIP directly to a copy
 * of the bare client, which lets these tests build packages that launcher-pack would refuse. Pack
 * goes through launcher-pack itself. HeadlessBoxes is passed to every client run, and the tests
 * expect each message box to appear on standard error as a title and text separated by a tab.
 * MessageLines filters out those lines, so warnings from other sources do not affect the
 * comparisons.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "RunProcess.h"
#include "TestPackage.h"
#include "testing/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BinPath;

const std::vector<std::string> HeadlessBoxes = {"LAUNCHER_MESSAGEBOX=stderr",
                                                "QT_QPA_PLATFORM=offscreen"};

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Supplies the config/main1.png entry. Taking the length from sizeof keeps the embedded zero bytes
// that a C-string constructor would cut off.
std::string TinyPng() {
    // 1x1 transparent PNG.
    static const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
        0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file in binary mode. A file that does not exist yet gives an empty string,
    // which WaitForFileText depends on while the log is still being created.
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The bare client with the archive appended, as launcher-pack writes it but without its checks,
// which refuse the broken packages these tests start.
void PackUnchecked(const std::string& archive, const fs::path& client) {
    // The client bytes come first and the archive follows them, the same layout that launcher-pack
    // produces.
    WriteFile(client, ReadText(BinPath("Launcher")) + archive);
    // The copy must be executable, because testrun::Run starts it directly.
    fs::permissions(client, fs::perms::owner_all);
}

// Every file of the demo package, as ZIP entries.
std::vector<std::pair<std::string, std::string>> DemoPackageEntries() {
    const fs::path demo = fs::path(LAUNCHER_SOURCE_DIR) / "demo/package";
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& file : fs::recursive_directory_iterator(demo)) {
        if (file.is_regular_file()) {
            // generic_string uses forward slashes, so the entry names match the names the tests
            // expect, such as config/cg.txt.
            entries.emplace_back(fs::relative(file.path(), demo).generic_string(),
                                 ReadText(file.path()));
        }
    }
    return entries;
}

// Waits until the file holds the text; false after the time-out.
bool WaitForFileText(const fs::path& path, const std::string& text, int timeoutMs = 20000) {
    // Checks every 50 ms, so the default 20000 ms allows up to 400 rereads of the whole file.
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (ReadText(path).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The message-box lines of a run's standard error (Qt may add its own warnings there).
std::string MessageLines(const std::string& err) {
    std::string lines;
    size_t start = 0;
    // Each pass takes one line including its newline, and a final line without a newline is taken
    // as it is. For example, "warn\nT\tX\n" gives "T\tX\n".
    while (start < err.size()) {
        size_t end = err.find('\n', start);
        end = end == std::string::npos ? err.size() : end + 1;
        std::string line = err.substr(start, end - start);
        if (line.find('\t') != std::string::npos) {
            lines += line;
        }
        start = end;
    }
    return lines;
}

// Argument order is the client binary, the package folder or .zip file, then -o and the output
// path.
testrun::Result Pack(const fs::path& package, const fs::path& output) {
    return testrun::Run(
        {BinPath("launcher-pack"), BinPath("Launcher"), package.string(), "-o", output.string()});
}

TEST(LauncherStartupTest, BareClientReportsMissingPackage) {
    // The bare client has no archive appended, so it must fail with the missing-package message.
    testrun::Result result = testrun::Run({BinPath("Launcher")}, HeadlessBoxes);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(MessageLines(result.err), "启动失败\t没有附加配置文件,请打包配置文件\n");
}

TEST(LauncherStartupTest, EachStartupFailureShowsItsMessage) {
    testpkg::TempDir dir;
    struct Case {
        std::string cgText;
        bool withPicture;
        std::string expectedErr;
    };
    // The cases are a key too short to load, a linkCount of 0 that exits non-zero without any
    // message box, and a missing main1.png that fails on reading the picture.
    const Case cases[] = {
        {"[global]\nlinkCount=1\naesKey=short\n", true, "load fail\tlen error\n"},
        {"[global]\nlinkCount=0\n", true, ""},
        {"[global]\nlinkCount=1\n", false, "启动失败\t读取图片失败\n"},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same client path, so each run sees only its own package.
        fs::path client = dir.Path() / "client";
        std::vector<std::pair<std::string, std::string>> entries = {{"config/cg.txt", c.cgText}};
        if (c.withPicture) {
            entries.emplace_back("config/main1.png", TinyPng());
        }
        PackUnchecked(testpkg::Zip(entries), client);
        testrun::Result result = testrun::Run({client.string()}, HeadlessBoxes);
        EXPECT_NE(result.exitCode, 0) << c.cgText;
        EXPECT_EQ(MessageLines(result.err), c.expectedErr) << c.cgText;
    }
}

TEST(LauncherStartupTest, PackedDemoClientStartsAndListsItsPackage) {
    testpkg::TempDir dir;
    fs::path demo = fs::path(LAUNCHER_SOURCE_DIR) / "demo/package";
    fs::path client = dir.Path() / "Launcher";
    testrun::Result packed = Pack(demo, client);
    ASSERT_EQ(packed.exitCode, 0) << packed.err;

    testrun::Result listed = testrun::Run({BinPath("launcher-pack"), "--list", client.string()});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_NE(listed.out.find("config/cg.txt"), std::string::npos);
    EXPECT_NE(listed.out.find("config/main1.png"), std::string::npos);

    // Without an address the demo client opens its launcher window and waits for the player.
    const fs::path log = dir.Path() / "launcher.log";
    const fs::path err = dir.Path() / "err.txt";
    std::vector<std::string> environment = HeadlessBoxes;
    environment.push_back("LAUNCHER_LOG=" + log.string());
    testsupport::ChildProcess started(
        "/bin/sh", {"-c", "exec \"$0\" 2>\"$1\"", client.string(), err.string()}, environment);
    EXPECT_TRUE(WaitForFileText(log, "launcher window shown")) << ReadText(log);
    // Wait returning no value after 300 ms means the client is still running, waiting for the
    // player.
    EXPECT_FALSE(started.Wait(300).has_value());
    EXPECT_EQ(MessageLines(ReadText(err)), "");
}

TEST(LaunchPackTest, RefusesWhatWouldBreakTheClient) {
    testpkg::TempDir dir;
    fs::path good = fs::path(LAUNCHER_SOURCE_DIR) / "demo/package";
    fs::path packed = dir.Path() / "packed";
    ASSERT_EQ(Pack(good, packed).exitCode, 0);

    fs::path noSettings = dir.Path() / "empty-package";
    WriteFile(noSettings / "config/main1.png", TinyPng());
    fs::path out = dir.Path() / "out";

    // The three refused commands are: packing onto a client that already has a package, a package
    // without config/cg.txt, and an output path equal to the input client.
    const std::vector<std::string> refused[] = {
        {BinPath("launcher-pack"), packed.string(), good.string(), "-o", out.string()},
        {BinPath("launcher-pack"), BinPath("Launcher"), noSettings.string(), "-o", out.string()},
        {BinPath("launcher-pack"), packed.string(), good.string(), "-o", packed.string()},
    };
    for (const auto& command : refused) {
        testrun::Result result = testrun::Run(command);
        EXPECT_NE(result.exitCode, 0) << command[1];
        EXPECT_FALSE(result.err.empty());
        // out was never the target of a successful run before this loop, so a refused command must
        // not leave even a partial file behind.
        EXPECT_FALSE(fs::exists(out));
    }

    // A packed .zip file is accepted like a folder.
    fs::path zip = dir.Path() / "package.zip";
    WriteFile(zip, testpkg::Zip(DemoPackageEntries()));
    EXPECT_EQ(Pack(zip, out).exitCode, 0);
    EXPECT_EQ(testrun::Run({BinPath("launcher-pack"), "--list", out.string()}).exitCode, 0);
}

}  // namespace

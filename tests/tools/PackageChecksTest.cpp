// launcher-pack checks a package before it brands a client: errors refuse it, warnings do not,
// and --list shows the same findings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "ToolRun.h"
#include "testing/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using tooltest::RunTool;

// A package folder the checks find nothing to say about, to be spoiled one way per case.
struct PackageFolder {
    // Global settings that pass every check. Each case spoils, adds or erases one of them.
    std::map<std::string, std::string> global = {
        {"linkCount", "2"},
        {"connectPort", "18200"},
        {"aesKey", "Kv1mUx4yDb3qZz9p"},
        {"ipEchoUrl", "http://127.0.0.1:18080/ip"},
        {"updateKey", "MCowBQYDK2VwAyEA2pE1cHQ3bSVt1Ajv0rcNuyg3O0VYYdYqfJ0n4lMMAAA="},
        {"server", "127.0.0.1"},
        {"port", "18080"},
        {"versionUrl", "/update/version.txt"},
        {"exeUrl", "/update/Launcher"},
        {"gameheader", "http://127.0.0.1:18080/startgame?url="},
    };
    // Type 4 makes link1 the web launcher, which the gameheader warning case relies on.
    std::map<std::string, std::string> link1 = {{"type", "4"},
                                                {"url", "http://127.0.0.1:18080/launcher/"}};
    std::map<std::string, std::string> link2 = {{"type", "1"}, {"url", "https://example.org/"}};
    // The window logo and the pictures of each link. The case table ties 2_n.png and 2_d.png to
    // the button of [link2].
    std::set<std::string> pictures = {"main1.png", "update.png", "style.png",
                                      "logo.png",  "2_n.png",    "2_d.png"};

    // Writes cg.txt with [global], [link1] and [link2] in that order, each section's keys in map
    // order. It then writes every picture as a small placeholder file.
    void Write(const fs::path& folder) const {
        fs::create_directories(folder / "config");
        std::ofstream cg(folder / "config/cg.txt");
        cg << "[global]\n";
        for (const auto& [key, value] : global) {
            cg << key << "=" << value << "\n";
        }
        cg << "[link1]\n";
        for (const auto& [key, value] : link1) {
            cg << key << "=" << value << "\n";
        }
        cg << "[link2]\n";
        for (const auto& [key, value] : link2) {
            cg << key << "=" << value << "\n";
        }
        for (const std::string& picture : pictures) {
            std::ofstream(folder / "config" / picture) << "picture";
        }
    }
};

// Each test gets its own fresh folder under /tmp, which is removed with everything in it
// afterwards.
class PackageChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folderTemplate[] = "/tmp/package-checks-XXXXXX";
        m_root = mkdtemp(folderTemplate);
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
};

// Runs launcher-pack once per case. A case whose expected line starts with "error: " must be
// refused: exit code 1 and no output written. Every other case must succeed, and its findings must
// also show up under --list.
TEST_F(PackageChecksTest, ErrorsRefuseWarningsWarnAndListShowsThem) {
    const struct {
        const char* what;
        std::function<void(PackageFolder&)> spoil;
        const char* line;  // the one finding expected; empty for none
    } cases[] = {
        {"sound package", [](PackageFolder&) {}, ""},
        {"no IP-echo page asked", [](PackageFolder& p) { p.global["ipEchoUrl"] = ""; }, ""},
        {"short aesKey", [](PackageFolder& p) { p.global["aesKey"] = "short"; },
         "error: aesKey is 5 bytes long; the client needs exactly 16"},
        {"aesKey of 24 bytes",
         [](PackageFolder& p) { p.global["aesKey"] = "abcdefghijklmnopqrstuvwx"; },
         "error: aesKey is 24 bytes long"},
        {"no connectPort", [](PackageFolder& p) { p.global.erase("connectPort"); },
         "error: connectPort is missing; every start would stop at \"Bind port fail\""},
        {"firstUrl without a scheme",
         [](PackageFolder& p) { p.global["firstUrl"] = "127.0.0.1/serverinfo.xml"; },
         "error: firstUrl \"127.0.0.1/serverinfo.xml\" is not an http:// or https:// address"},
        {"launcher page with a blank",
         [](PackageFolder& p) { p.link1["url"] = "http://127.0.0.1/launcher page/"; },
         "error: [link1] url \"http://127.0.0.1/launcher page/\" is not an http://"},
        {"port out of range",
         [](PackageFolder& p) { p.global["ipEchoUrl"] = "http://127.0.0.1:70000/ip"; },
         "error: ipEchoUrl \"http://127.0.0.1:70000/ip\" is not an http://"},
        {"update path without its slash",
         [](PackageFolder& p) { p.global["versionUrl"] = "update/version.txt"; },
         "error: server, port and versionUrl give \"http://127.0.0.1:18080update/version.txt\""},
        {"socket target without its port",
         [](PackageFolder& p) {
             // The second entry has no ":port" part, and the finding names exactly that entry.
             p.global["socketTargets"] = "s1.game.example:8000-8003,chat.game.example";
         },
         "error: socketTargets: bad entry \"chat.game.example\": no port"},
        {"socket targets",
         [](PackageFolder& p) {
             // The same targets with a port on each entry and a blank after the comma, expected to
             // pass with no finding.
             p.global["socketTargets"] = "s1.game.example:8000-8003, chat.game.example:9100";
         },
         ""},
        {"no logo", [](PackageFolder& p) { p.pictures.erase("logo.png"); },
         "error: no config/logo.png (the game window)"},
        {"no button picture", [](PackageFolder& p) { p.pictures.erase("2_d.png"); },
         "error: no config/2_d.png (the button of [link2])"},
        {"no updateKey", [](PackageFolder& p) { p.global.erase("updateKey"); },
         "warning: no updateKey: this client can never update itself"},
        {"default ipEchoUrl", [](PackageFolder& p) { p.global.erase("ipEchoUrl"); },
         "warning: ipEchoUrl is left at its default http://2024.ip138.com/, a public third-party "
         "page"},
        {"web launcher without gameheader", [](PackageFolder& p) { p.global.erase("gameheader"); },
         "warning: a web launcher ([link1], type 4) without gameheader"},
    };
    // The client binary that launcher-pack brands with each package.
    const std::string client = testsupport::BinPath("Launcher");
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PackageFolder package;
        c.spoil(package);
        // Numbered folders keep each case's package and output apart from the previous ones.
        const fs::path folder = m_root / std::to_string(++number);
        package.Write(folder / "package");
        // The output's folder does not exist yet: the tool makes it.
        const fs::path output = folder / "dist/Launcher";
        const tooltest::Outcome packed =
            RunTool("launcher-pack", {client, (folder / "package").string(), "-o", output});
        const std::string line = c.line;
        // Warning cases and sound packages expect exit code 0 and an output file. Only an "error:
        // " line expects a refusal.
        const bool refused = line.rfind("error: ", 0) == 0;
        EXPECT_EQ(packed.exitCode, refused ? 1 : 0) << packed.err;
        EXPECT_EQ(fs::exists(output), !refused);
        std::string findings;
        // Collects every stderr line that follows the "launcher-pack: " prefix (15 characters) and
        // starts with "error: " or "warning: ", each kept up to and including its newline.
        for (size_t at = packed.err.find("launcher-pack: "); at != std::string::npos;
             at = packed.err.find("launcher-pack: ", at + 1)) {
            const std::string rest = packed.err.substr(at + 15);
            if (rest.rfind("error: ", 0) == 0 || rest.rfind("warning: ", 0) == 0) {
                findings += rest.substr(0, rest.find('\n') + 1);
            }
        }
        if (line.empty()) {
            EXPECT_EQ(findings, "");
            continue;
        }
        // One line per problem: this one and no other.
        EXPECT_EQ(findings.rfind(line, 0), 0u) << findings;
        EXPECT_EQ(std::count(findings.begin(), findings.end(), '\n'), 1) << findings;
        if (!refused) {
            // --list on the branded client must list the packed config/cg.txt and show the same
            // finding at the start of a line.
            const tooltest::Outcome listed = RunTool("launcher-pack", {"--list", output});
            EXPECT_EQ(listed.exitCode, 0);
            EXPECT_NE(listed.out.find("config/cg.txt"), std::string::npos) << listed.out;
            EXPECT_NE(listed.out.find("\n" + line), std::string::npos) << listed.out;
        }
    }
}

// Places the output below a regular file, so its folder cannot be created. The message must name
// that folder and follow it with ": " and a reason.
TEST_F(PackageChecksTest, AnOutputThatCannotBeWrittenSaysWhy) {
    PackageFolder().Write(m_root / "package");
    std::ofstream(m_root / "file") << "a file, not a folder";
    const tooltest::Outcome packed =
        RunTool("launcher-pack", {testsupport::BinPath("Launcher"), (m_root / "package").string(),
                                  "-o", (m_root / "file/Launcher").string()});
    EXPECT_EQ(packed.exitCode, 1);
    EXPECT_NE(packed.err.find("launcher-pack: cannot create the folder " +
                              (m_root / "file").string() + ": "),
              std::string::npos)
        << packed.err;
}

}  // namespace

// The private update key is never replaced by accident, and signing says what it did.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ToolRun.h"

namespace {

namespace fs = std::filesystem;
using tooltest::RunTool;

// Reads the whole file as bytes, used to compare the key file before and after each keygen.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets its own fresh folder under /tmp, which is removed afterwards.
class UpdateKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folderTemplate[] = "/tmp/update-key-XXXXXX";
        m_root = mkdtemp(folderTemplate);
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
};

// The first keygen creates the key. A second keygen without --force must fail with exit code 1 and
// the exact message, leaving the file byte for byte as it was. With --force it must write a
// different key and print a different updateKey line.
TEST_F(UpdateKeyTest, KeygenRefusesAnExistingKeyUnlessForced) {
    const std::string key = (m_root / "update.key").string();
    const tooltest::Outcome first = RunTool("launcher-content", {"keygen", "-o", key});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string kept = ReadAll(key);

    const tooltest::Outcome again = RunTool("launcher-content", {"keygen", "-o", key});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, "launcher-content: " + key +
                             " exists; keep it: clients packed with its updateKey accept updates "
                             "signed with it only (--force replaces it)\n");
    EXPECT_EQ(ReadAll(key), kept);

    // Forced replacement still prints the client setting first, on a line that starts with
    // "updateKey=".
    const tooltest::Outcome forced = RunTool("launcher-content", {"keygen", "-o", key, "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(forced.out.rfind("updateKey=", 0), 0u);
    EXPECT_NE(ReadAll(key), kept);
    EXPECT_NE(forced.out, first.out);
}

// Signing a 10-byte file ("new client") must report its path, its size and the key. The signature
// goes beside the file with ".sig" appended, and must hold 64 bytes.
TEST_F(UpdateKeyTest, SignSaysWhatItSignedAndWhere) {
    const std::string key = (m_root / "update.key").string();
    ASSERT_EQ(RunTool("launcher-content", {"keygen", "-o", key}).exitCode, 0);
    const fs::path client = m_root / "Launcher";
    std::ofstream(client) << "new client";
    const tooltest::Outcome signedFile =
        RunTool("launcher-content", {"sign", client.string(), "--key", key});
    EXPECT_EQ(signedFile.exitCode, 0) << signedFile.err;
    EXPECT_EQ(signedFile.out, "signed " + client.string() + " (10 bytes) with " + key +
                                  "; signature in " + client.string() + ".sig\n");
    EXPECT_EQ(fs::file_size(client.string() + ".sig"), 64u);
}

}  // namespace

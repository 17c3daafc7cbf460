#include <gtest/gtest.h>

#include <algorithm>

#include "ClientSandbox.h"

namespace {

using namespace updatetest;

constexpr const char* DeadGameServer = "http://127.0.0.1:1/serverinfo.xml";

class SelfUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path out = m_sandbox.Root() / "keygen.out";
        ASSERT_EQ(
            RunTool({testsupport::BinPath("launcher-content"), "keygen", "-o", KeyPath().string()},
                    out),
            0)
            << ReadFile(out);
        EXPECT_EQ(fs::status(KeyPath()).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        const std::string printed = ReadFile(out);
        ASSERT_EQ(printed.rfind("updateKey=", 0), 0u) << printed;
        m_updateKey = printed.substr(10, printed.find('\n') - 10);

        m_newClient = "#!/bin/sh\necho started >" + Marker().string() + "\n";
        WriteFile(UpdateFolder() / "version.txt", "1.1\n");
        WriteFile(UpdateFolder() / "Launcher", m_newClient);
        ASSERT_EQ(Sign(UpdateFolder() / "Launcher"), 0);
        ASSERT_TRUE(m_server.Port() > 0);
    }

    fs::path KeyPath() const { return m_sandbox.Root() / "update.key"; }
    fs::path Marker() const { return m_sandbox.Root() / "new-client-started"; }
    fs::path UpdateFolder() const { return m_sandbox.Root() / "server/update"; }
    fs::path Client() const { return m_sandbox.Root() / "app/Launcher"; }
    fs::path CacheFolder() const { return m_sandbox.Root() / "app/mrvk_pzo"; }

    int Sign(const fs::path& file) {
        return RunTool({testsupport::BinPath("launcher-content"), "sign", file.string(), "--key",
                        KeyPath().string()},
                       m_sandbox.Root() / "sign.out");
    }

    void PackClient(const std::string& updateKey, const std::string& gameServer = DeadGameServer) {
        m_sandbox.Pack(Client(), {{"firstUrl", gameServer},
                                  {"connectPort", std::to_string(FreePort())},
                                  {"version", "1.0"},
                                  {"server", "127.0.0.1"},
                                  {"port", std::to_string(m_server.Port())},
                                  {"versionUrl", "/update/version.txt"},
                                  {"exeUrl", "/update/Launcher"},
                                  {"updateKey", updateKey}});
        m_installed = ReadFile(Client());
    }

    // Starts the client, waits for the log text and ends it; the installed file must be as it was
    // and no download may stay in the cache.
    void ExpectRefused(const std::string& logged) {
        ClientProcess client(Client(), {}, m_sandbox.Environment(false), m_sandbox.Root() / "err");
        EXPECT_TRUE(WaitForText(m_sandbox.LogPath(), logged, 40000))
            << ReadFile(m_sandbox.LogPath());
        client.Kill();
        EXPECT_TRUE(ReadFile(Client()) == m_installed);
        EXPECT_FALSE(fs::exists(Marker()));
        for (const auto& entry : fs::directory_iterator(CacheFolder())) {
            ADD_FAILURE() << "left in the cache: " << entry.path();
        }
    }

    ClientSandbox m_sandbox;
    UpdateTestServer m_server{m_sandbox.Root() / "server"};
    std::string m_updateKey;
    std::string m_newClient;
    std::string m_installed;
};

TEST_F(SelfUpdateTest, SignedNewerClientReplacesTheRunningOneAndStarts) {
    PackClient(m_updateKey);
    ClientProcess client(Client(), {}, m_sandbox.Environment(false), m_sandbox.Root() / "err");
    // The client quits by itself once the update script is written.
    EXPECT_EQ(client.Wait(20000), 0) << ReadFile(m_sandbox.LogPath());
    EXPECT_TRUE(WaitForText(Marker(), "started")) << ReadFile(m_sandbox.LogPath());
    EXPECT_TRUE(ReadFile(Client()) == m_newClient);
    EXPECT_TRUE((fs::status(Client()).permissions() & fs::perms::owner_exec) != fs::perms::none);
    const std::string log = ReadFile(m_sandbox.LogPath());
    EXPECT_NE(log.find("self-update: signature verified"), std::string::npos) << log;
}

TEST_F(SelfUpdateTest, UnsignedBadlySignedOrKeylessUpdatesAreRefused) {
    PackClient(m_updateKey);
    const fs::path signature = UpdateFolder() / "Launcher.sig";
    const std::string goodSignature = ReadFile(signature);

    fs::remove(signature);
    ExpectRefused("self-update refused: no signature");

    // A signature of other bytes under the same key.
    WriteFile(m_sandbox.Root() / "other", m_newClient + "# changed\n");
    ASSERT_EQ(Sign(m_sandbox.Root() / "other"), 0);
    fs::copy_file(m_sandbox.Root() / "other.sig", signature);
    fs::remove(m_sandbox.LogPath());
    ExpectRefused("self-update refused: the signature of the new executable does not verify");

    WriteFile(signature, goodSignature);
    PackClient("");
    fs::remove(m_sandbox.LogPath());
    ExpectRefused("self-update off: no updateKey");
}

// An installed client or one in a read-only folder cannot put an update in place: it must not
// download one, and must go on to the game.
TEST_F(SelfUpdateTest, AClientInAReadOnlyFolderSkipsTheUpdateAndReachesTheGame) {
    PublishContent(m_sandbox.Root() / "server", "movie bytes");
    PackClient(m_updateKey, m_server.Url("/serverinfo.xml"));
    const std::string folder = Client().parent_path().string();
    // The folder read-only in a mount namespace of the client's own.
    const std::string readOnly = "mount --bind '" + folder + "' '" + folder +
                                 "' && mount -o remount,bind,ro '" + folder + "' && exec '" +
                                 Client().string() + "'";
    ClientProcess client("/usr/bin/unshare", {"-m", "/bin/sh", "-c", readOnly},
                         m_sandbox.Environment(false), m_sandbox.Root() / "err");
    EXPECT_TRUE(WaitForText(m_sandbox.LogPath(), "ready to play", 40000))
        << ReadFile(m_sandbox.LogPath()) << ReadFile(m_sandbox.Root() / "err");
    const std::string log = ReadFile(m_sandbox.LogPath());
    EXPECT_NE(log.find("self-update skipped: " + folder + " is not writable"), std::string::npos)
        << log;
    client.Kill();
    const auto requests = m_server.Requests(200);
    EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), [](const auto& request) {
        return request.second.rfind("/update/Launcher", 0) == 0;
    }));
    EXPECT_TRUE(ReadFile(Client()) == m_installed);
    EXPECT_FALSE(fs::exists(Marker()));
}

}  // namespace

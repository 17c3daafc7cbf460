/*
 * Tests the client's self-update against a local server. Each test packs a client at version 1.0
 * whose update settings point at the server's update folder, where SetUp has put a version file
 * saying 1.1 and a signed shell script as the new client. The script writes "started" to a marker
 * file, so the marker shows the new client ran, and the bytes kept at packing show whether the
 * client file was replaced. The tests start the client and read its log for the outcome of the
 * check: a verified replacement, refusals, one outcome per start, or a skip in a read-only folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "ClientSandbox.h"

namespace {

using namespace updatetest;

// Nothing listens on port 1, so after the update check the client cannot reach a game server.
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
        // The generated key file must be readable and writable by its owner alone.
        EXPECT_EQ(fs::status(KeyPath()).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        const std::string printed = ReadFile(out);
        ASSERT_EQ(printed.rfind("updateKey=", 0), 0u) << printed;
        // The key follows the 10-character "updateKey=" prefix checked above, up to the first
        // newline.
        m_updateKey = printed.substr(10, printed.find('\n') - 10);

        m_newClient = "#!/bin/sh\necho started >" + Marker().string() + "\n";
        WriteFile(UpdateFolder() / "version.txt", "1.1\n");
        WriteFile(UpdateFolder() / "Launcher", m_newClient);
        // Leaves Launcher.sig beside the new executable, the signature whose absence the refusal
        // test relies on.
        ASSERT_EQ(Sign(UpdateFolder() / "Launcher"), 0);
        ASSERT_TRUE(m_server.Port() > 0);
    }

    fs::path KeyPath() const { return m_sandbox.Root() / "update.key"; }
    fs::path Marker() const { return m_sandbox.Root() / "new-client-started"; }
    fs::path UpdateFolder() const { return m_sandbox.Root() / "server/update"; }
    fs::path Client() const { return m_sandbox.Root() / "app/Launcher"; }
    // The cache folder the client makes next to itself; ExpectRefused requires it to be empty.
    fs::path CacheFolder() const { return m_sandbox.Root() / "app/mrvk_pzo"; }

    // Signing writes the signature to the file's path plus ".sig"; the tool's exit code is
    // returned, 0 on success.
    int Sign(const fs::path& file) {
        return RunTool({testsupport::BinPath("launcher-content"), "sign", file.string(), "--key",
                        KeyPath().string()},
                       m_sandbox.Root() / "sign.out");
    }

    void PackClient(const std::string& updateKey) { PackClient({{"updateKey", updateKey}}); }

    // The update settings, with these replaced or added.
    void PackClient(const std::map<std::string, std::string>& changed) {
        // Default update settings; firstUrl leads to a dead server, so in most tests the client
        // never reaches a game.
        std::map<std::string, std::string> settings = {{"firstUrl", DeadGameServer},
                                                       {"version", "1.0"},
                                                       {"server", "127.0.0.1"},
                                                       {"port", std::to_string(m_server.Port())},
                                                       {"versionUrl", "/update/version.txt"},
                                                       {"exeUrl", "/update/Launcher"}};
        // A changed key replaces its default, and a new key is added.
        for (const auto& [key, value] : changed) {
            settings[key] = value;
        }
        m_sandbox.Pack(Client(), settings);
        // Kept to show later whether the client file was replaced.
        m_installed = ReadFile(Client());
    }

    // Starts the client, waits for the log text and ends it; the installed file must be as it was
    // and no download may stay in the cache.
    void ExpectRefused(const std::string& logged) {
        // The offscreen platform, since these runs need no window on a display.
        ClientProcess client(Client(), {}, m_sandbox.Environment(false), m_sandbox.Root() / "err");
        EXPECT_TRUE(WaitForText(m_sandbox.LogPath(), logged, 40000))
            << ReadFile(m_sandbox.LogPath());
        // The client is ended once the line is logged; the checks then look only at what it left
        // behind.
        client.Kill();
        EXPECT_TRUE(ReadFile(Client()) == m_installed);
        EXPECT_FALSE(fs::exists(Marker()));
        // Any entry in the cache is a download that was left behind.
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
    // The update script starts the new client after the old one ends, so the marker may appear
    // only after the exit.
    EXPECT_TRUE(WaitForText(Marker(), "started")) << ReadFile(m_sandbox.LogPath());
    EXPECT_TRUE(ReadFile(Client()) == m_newClient);
    // The replacement must keep the execute bit for its owner.
    EXPECT_TRUE((fs::status(Client()).permissions() & fs::perms::owner_exec) != fs::perms::none);
    const std::string log = ReadFile(m_sandbox.LogPath());
    EXPECT_NE(log.find("self-update: signature verified"), std::string::npos) << log;
}

TEST_F(SelfUpdateTest, UnsignedBadlySignedOrKeylessUpdatesAreRefused) {
    PackClient(m_updateKey);
    const fs::path signature = UpdateFolder() / "Launcher.sig";
    const std::string goodSignature = ReadFile(signature);

    // Without Launcher.sig the update is refused before anything replaces the client.
    fs::remove(signature);
    ExpectRefused("self-update refused: no signature");

    // A signature of other bytes under the same key.
    WriteFile(m_sandbox.Root() / "other", m_newClient + "# changed\n");
    ASSERT_EQ(Sign(m_sandbox.Root() / "other"), 0);
    // copy_file does not overwrite by default; this works only because the signature was removed
    // above.
    fs::copy_file(m_sandbox.Root() / "other.sig", signature);
    // Each run's log starts empty, so WaitForText cannot match the line of the run before.
    fs::remove(m_sandbox.LogPath());
    ExpectRefused("self-update refused: the signature of the new executable does not verify");

    // The good signature comes back, so the empty key is the only reason left for the refusal.
    WriteFile(signature, goodSignature);
    PackClient("");
    fs::remove(m_sandbox.LogPath());
    ExpectRefused("self-update off: no updateKey");
}

// Every start whose update window opens logs one outcome of the version check.
TEST_F(SelfUpdateTest, EachOutcomeIsLoggedOncePerStart) {
    const std::string versionAddress = m_server.Url("/update/version.txt");
    const std::string executableAddress = m_server.Url("/update/Launcher");
    // Each case names itself, changes settings on top of the key, alters the update folder through
    // serve, and gives the log text to wait for.
    const struct {
        const char* what;
        std::map<std::string, std::string> settings;
        std::function<void()> serve;
        std::string line;
    } cases[] = {
        {"up to date",
         {},
         [this] { WriteFile(UpdateFolder() / "version.txt", " 1.0\r\n"); },
         "self-update: up to date (this client 1.0, server 1.0)\n"},
        {"no version file",
         {},
         [this] { fs::remove(UpdateFolder() / "version.txt"); },
         "self-update: version file unreachable: " + versionAddress + " (HTTP 404)\n"},
        {"no update server",
         {{"port", "1"}},
         [] {},
         "self-update: version file unreachable: http://127.0.0.1:1/update/version.txt ("},
        {"no executable",
         {},
         [this] { fs::remove(UpdateFolder() / "Launcher"); },
         "self-update: new executable not found: " + executableAddress + " (HTTP 404)\n"},
        {"no key", {{"updateKey", ""}}, [] {}, "self-update off: no updateKey in the package\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a valid update folder, undoing whatever the case before removed.
        WriteFile(UpdateFolder() / "version.txt", "1.1\n");
        WriteFile(UpdateFolder() / "Launcher", m_newClient);
        c.serve();
        // The generated key is used unless the case overrides it, as "no key" does with an empty
        // one.
        std::map<std::string, std::string> settings = {{"updateKey", m_updateKey}};
        for (const auto& [key, value] : c.settings) {
            settings[key] = value;
        }
        PackClient(settings);
        fs::remove(m_sandbox.LogPath());
        ClientProcess client(Client(), {}, m_sandbox.Environment(false), m_sandbox.Root() / "err");
        // The "no update server" line is matched only up to "(", leaving the reason after it
        // unchecked.
        EXPECT_TRUE(WaitForText(m_sandbox.LogPath(), c.line, 40000))
            << ReadFile(m_sandbox.LogPath());
        client.Kill();
        const std::string log = ReadFile(m_sandbox.LogPath());
        // Counts every occurrence of each outcome prefix across the whole log; exactly one must
        // appear per start.
        int outcomes = 0;
        for (const char* outcome :
             {"self-update: up to date", "self-update: version file", "self-update: new executable",
              "self-update off", "self-update refused", "self-update: signature verified"}) {
            for (size_t at = log.find(outcome); at != std::string::npos;
                 at = log.find(outcome, at + 1)) {
                ++outcomes;
            }
        }
        EXPECT_EQ(outcomes, 1) << log;
        // No case may replace the client.
        EXPECT_TRUE(ReadFile(Client()) == m_installed);
    }
}

// An installed client or one in a read-only folder cannot put an update in place: it must not
// download one, and must go on to the game.
TEST_F(SelfUpdateTest, AClientInAReadOnlyFolderSkipsTheUpdateAndReachesTheGame) {
    // Content is published and firstUrl points at this server, so the client can get as far as
    // "ready to play".
    PublishContent(m_sandbox.Root() / "server", "movie bytes");
    PackClient({{"updateKey", m_updateKey},
                {"firstUrl", m_server.Url("/serverinfo.xml")},
                {"connectPort", std::to_string(FreePort())}});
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
    // The requests the server logged; none may be a download of the new executable.
    const auto requests = m_server.Requests(200);
    EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), [](const auto& request) {
        return request.second.rfind("/update/Launcher", 0) == 0;
    }));
    EXPECT_TRUE(ReadFile(Client()) == m_installed);
    EXPECT_FALSE(fs::exists(Marker()));
}

}  // namespace

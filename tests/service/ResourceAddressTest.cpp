// A peer on the loopback port may set its own resource address (command 1) and ask for any name
// (command 2): neither may make the server fetch from anywhere but the content server, nor put
// anything but a name into the request it sends there.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "SessionServerFixture.h"
#include "support/Log.h"
#include "support/Utf8.h"
#include "testing/LogRecorder.h"

namespace service {
namespace {

using testing::ContentServer;
using testing::Eventually;
using testing::TempFolder;
using testing::WriteFile;

// Lists every entry below folder, files and subfolders, as paths relative to it, so the cache can
// be compared before and after.
std::set<std::string> FilesBelow(const std::filesystem::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        files.insert(entry.path().lexically_relative(folder).string());
    }
    return files;
}

class ResourceAddressTest : public testing::SessionServerFixture<> {
protected:
    // The peer's own server, holding the files under the names the game asks for.
    TempFolder m_peerFolder;
    // Declared after m_peerFolder, so the folder exists when this second server on its own port is
    // built from it.
    ContentServer m_peer{m_peerFolder.Path()};
};

TEST_F(ResourceAddressTest, PeerAddressesAreRefusedAndNothingIsFetchedFromThem) {
    testsupport::LogRecorder log;
    // The peer holds the same names the game asks for, so any fetch from it would show in its
    // requested paths or as new cache files.
    for (const char* name : {"res/level1.dat", "GameFrame.dat", "res/pics/hero.png"}) {
        WriteFile(m_peerFolder / name, "forged");
    }
    // A file already in the cache; the cache listing must stay exactly the same, so nothing is
    // added or removed.
    WriteFile(m_cache / "res/news.txt", "cached");
    const std::set<std::string> cacheBefore = FilesBelow(m_cache.Path());
    const std::string peer = m_peer.BaseUrl();
    const std::string content = m_content.BaseUrl();
    const std::string refused[] = {
        peer,
        "gopher://127.0.0.1:" + std::to_string(m_peer.Port()) + "/_",
        "http://127.0.0.1:" + std::to_string(m_content.Port()) +
            "@127.0.0.1:" + std::to_string(m_peer.Port()) + "/",
        "http://localhost:" + std::to_string(m_content.Port()) + "/",
        content + "../",
        content + "mirror?x=",
        "",
    };

    auto client = ConnectedClient();
    for (const std::string& address : refused) {
        // This only shows the command was accepted on the wire; the refusal shows in the replies
        // and the log.
        ASSERT_TRUE(client->SetAddresses(m_cache.Path().string(), address));
        for (const char* name : {"res/level1.dat", "GameFrame.dat", "res/pics/hero.png"}) {
            auto reply = client->GetFile(name);
            ASSERT_TRUE(reply.has_value());
            EXPECT_EQ(reply->status, 1) << address << " " << name;
            // Every failure names the content server's base address plus the name, so the refused
            // address never replaced it.
            EXPECT_EQ(reply->failedAddress, content + name);
        }
    }
    EXPECT_TRUE(m_peer.RequestedPaths().empty());
    EXPECT_EQ(FilesBelow(m_cache.Path()), cacheBefore);
    for (const std::string& address : refused) {
        // Each refused address must appear exactly once, as an error line with exactly this text.
        const std::wstring expected =
            L"resource address refused: " + hoplib::string::Utf8ToWide(address);
        size_t found = 0;
        for (const testsupport::LogLine& line : log.Lines()) {
            found += line.level == hoplib::LogLevelError && line.text == expected ? 1 : 0;
        }
        EXPECT_EQ(found, 1U) << address;
    }
    // The progress line that accompanies an accepted address must not appear for any of them.
    EXPECT_FALSE(log.HasPrefix(hoplib::LogLevelProgress, L"资源地址设置为"));
}

// Covers CR LF, a leading slash, a query, a fragment, a backslash, DEL and a tab.
TEST_F(ResourceAddressTest, NamesThatAreNoPlainNamesAreRefusedWithoutAFetch) {
    const std::string names[] = {
        "a.swf\r\nSET owned 1\r\n",
        "/FLUSHALL\r\n",
        "res/a.dat?x=1",
        "res/a.dat#top",
        "ui\\a.png",
        "res/a\x7F.dat",
        "res/\t.dat",
    };
    auto client = ConnectedClient();
    for (const std::string& name : names) {
        auto reply = client->GetFile(name);
        ASSERT_TRUE(reply.has_value()) << name;
        EXPECT_EQ(reply->status, 1) << name;
        EXPECT_EQ(reply->size, 0) << name;
    }
    // No request reached the content server, so these names are refused before any fetch starts.
    EXPECT_TRUE(m_content.RequestHeads().empty());
}

TEST_F(ResourceAddressTest, NameReachesTheContentServerPercentEncodedInOneRequestLine) {
    // Mixes a multi-byte UTF-8 character, a space and reserved characters, including % and +.
    const std::string name = "res/新 a+b;c%d\"<e>'=~._-!.png";
    auto client = ConnectedClient();
    auto reply = client->GetFile(name);
    ASSERT_TRUE(reply.has_value());
    const std::vector<std::string> heads = m_content.RequestHeads();
    // A single request head shows the name's bytes did not split the request.
    ASSERT_EQ(heads.size(), 1U);
    const std::string requestLine = heads[0].substr(0, heads[0].find("\r\n"));
    // Only ~ . _ - stay literal; for example + becomes %2B and % becomes %25, so an escape already
    // in the name is not passed through.
    EXPECT_EQ(requestLine,
              "GET /res/%E6%96%B0%20a%2Bb%3Bc%25d%22%3Ce%3E%27%3D~._-%21.png HTTP/1.1");
    // The reply reports the same encoded address that was requested; the test checks only the
    // request's shape, not the status.
    EXPECT_EQ(reply->failedAddress,
              m_content.BaseUrl() + "res/%E6%96%B0%20a%2Bb%3Bc%25d%22%3Ce%3E%27%3D~._-%21.png");
}

TEST_F(ResourceAddressTest, FolderOfTheContentServerIsAccepted) {
    testsupport::LogRecorder log;
    WriteFile(m_contentFolder / "mirror/a.txt", "mirrored");
    auto client = ConnectedClient();
    // The base has no trailing slash, yet the request path below still separates folder and name
    // with one slash.
    ASSERT_TRUE(client->SetAddresses(m_cache.Path().string(), m_content.BaseUrl() + "mirror"));
    auto reply = client->GetFile("a.txt");
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 0);
    EXPECT_EQ(m_content.RequestedPaths(), std::vector<std::string>{"/mirror/a.txt"});
    // No refusal is logged for a folder below the content server's own address.
    EXPECT_FALSE(log.HasPrefix(hoplib::LogLevelError, L"resource address refused"));
}

}  // namespace
}  // namespace service

// resource-server in its own process with a cache that cannot take what it is given: a disk that
// fills up during a write (a small tmpfs where one can be mounted, and a file size limit) and a
// folder it may not write to. The game still gets the right bytes, the cache never holds a torn
// file, and the next request for the file is fetched again.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Eventually.h"
#include "FaultContentServer.h"
#include "FaultTestFiles.h"
#include "GameClient.h"
#include "ResourceServerProcess.h"
#include "testing/TempFolder.h"

namespace service::testing {
namespace {

constexpr size_t SpaceBytes = 256 * 1024;
constexpr const char* BigName = "ok/big.swf";      // does not fit
constexpr const char* SmallName = "ok/small.swf";  // fits

// A tmpfs of the given size mounted on a fresh folder while it exists.
class SmallTmpfs {
public:
    explicit SmallTmpfs(size_t bytes) {
        std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        m_mounted = ::mount("tmpfs", m_folder.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                            options.c_str()) == 0;
    }
    ~SmallTmpfs() {
        if (m_mounted) {
            ::umount2(m_folder.Path().c_str(), MNT_DETACH);
        }
    }
    bool Mounted() const { return m_mounted; }
    const std::filesystem::path& Path() const { return m_folder.Path(); }

private:
    TempFolder m_folder;
    bool m_mounted = false;
};

class CacheDiskFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_big = PatternBytes(SpaceBytes + 150 * 1024, 1);
        m_small = PatternBytes(2000, 2);
        m_content.Put(BigName, m_big);
        m_content.Put(SmallName, m_small);
        WriteDictionary(m_dictionary / "hashdict.txt", {{BigName, m_big}, {SmallName, m_small}});
    }

    void Start(const std::filesystem::path& cache, const std::vector<std::string>& wrapper = {}) {
        m_server = std::make_unique<ResourceServerProcess>(cache, m_content.BaseUrl(),
                                                           m_dictionary / "hashdict.txt", wrapper);
        ASSERT_NE(m_server->Port(), 0);
        m_client = std::make_unique<gameclient::GameClient>();
        ASSERT_TRUE(m_client->Connect(m_server->Port()));
        ASSERT_TRUE(m_client->Handshake());
    }

    void ExpectServed(const char* name, const std::string& bytes) {
        auto reply = m_client->GetFile(name);
        ASSERT_TRUE(reply.has_value()) << name;
        EXPECT_EQ(reply->status, 0) << name;
        EXPECT_TRUE(reply->content == bytes) << name;
    }

    // The big file does not fit: served every time, fetched every time, never left in the cache.
    // The small one written after it shows that the writer has dealt with the big one.
    void ExpectBigFileNeverCached(const std::filesystem::path& cache) {
        ExpectServed(BigName, m_big);
        ExpectServed(SmallName, m_small);
        ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(cache / SmallName); }));
        EXPECT_EQ(FilesBelow(cache), std::vector<std::string>{SmallName});
        ExpectServed(BigName, m_big);
        EXPECT_EQ(m_content.Requests(BigName), 2);
        ExpectServed(SmallName, m_small);
        EXPECT_EQ(m_content.Requests(SmallName), 1);
    }

    TempFolder m_dictionary;
    FaultContentServer m_content;
    std::string m_big;
    std::string m_small;
    std::unique_ptr<ResourceServerProcess> m_server;
    std::unique_ptr<gameclient::GameClient> m_client;
};

TEST_F(CacheDiskFaultTest, DiskFillsUpDuringACacheWrite) {
    SmallTmpfs disk(SpaceBytes);
    if (!disk.Mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here; the file size limit case stands in";
    }
    Start(disk.Path());
    ExpectBigFileNeverCached(disk.Path());
    m_client.reset();
    m_server.reset();
}

TEST_F(CacheDiskFaultTest, FileSizeLimitStopsACacheWrite) {
    TempFolder cache;
    // Writes past the limit then fail with EFBIG instead of ending the process.
    Start(cache.Path(),
          {"/bin/sh", "-c",
           "trap '' XFSZ; exec /usr/bin/prlimit --fsize=" + std::to_string(SpaceBytes) + " \"$@\"",
           "sh"});
    ExpectBigFileNeverCached(cache.Path());
}

TEST_F(CacheDiskFaultTest, CacheFolderNotWritable) {
    TempFolder cache;
    ASSERT_EQ(::chmod(cache.Path().c_str(), 0555), 0);
    // Root writes anywhere unless the process gives up overriding file permissions.
    std::vector<std::string> wrapper;
    if (::geteuid() == 0) {
        wrapper = {"/usr/bin/setpriv", "--bounding-set=-dac_override"};
    }
    Start(cache.Path(), wrapper);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ExpectServed(SmallName, m_small);
        EXPECT_EQ(m_content.Requests(SmallName), attempt);
    }
    EXPECT_TRUE(FilesBelow(cache.Path()).empty());
    ::chmod(cache.Path().c_str(), 0700);
}

}  // namespace
}  // namespace service::testing

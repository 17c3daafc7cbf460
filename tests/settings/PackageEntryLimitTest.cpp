/*
 * Tests how LauncherConfig bounds the size of entries it reads from the packed archive. Open
 * builds an archive, optionally rewrites the uncompressed size an entry claims in both its central
 * and local header, and opens the resulting executable; the reading methods are then called and
 * their results and recorded messages checked. Settings text is bounded by MaxSettingsTextBytes
 * and pictures by MaxPictureBytes, while ReadPackageEntry allows more.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "TestPackage.h"
#include "ZipTestArchive.h"
#include "settings/LauncherConfig.h"

namespace {

using settings::test::BuildZip;
using settings::test::ZipTestArchive;

// A packed executable whose entries may claim other uncompressed sizes than they hold.
class PackageEntryLimitTest : public ::testing::Test {
protected:
    bool Open(const std::vector<settings::test::ZipTestEntry>& entries,
              const std::vector<std::pair<size_t, uint32_t>>& claimedSizes = {}) {
        ZipTestArchive zip = BuildZip(entries);
        for (const auto& [entry, size] : claimedSizes) {
            // In the zip format the uncompressed size sits at offset 24 of a central header and
            // offset 22 of a local header.
            settings::test::Put32(zip.bytes, zip.centralHeaders[entry] + 24, size);
            settings::test::Put32(zip.bytes, zip.localHeaders[entry] + 22, size);
        }
        return m_config.OpenPackageFile(testpkg::ExecutableWith(m_dir, zip.bytes));
    }

    testpkg::TempDir m_dir;
    testpkg::Messages m_messages;
    settings::LauncherConfig m_config{m_messages.Recorder()};
};

TEST_F(PackageEntryLimitTest, EntriesClaimingHugeSizesFailCleanly) {
    ASSERT_TRUE(Open({{.name = "config/cg.txt", .content = "[global]\nlinkCount=1\n"},
                      {.name = "config/main1.png", .content = "not a picture"},
                      {.name = "launcher.swf", .content = "FWS movie"}},
                     {{0, 0xFFFFFFFFu}, {1, 0x7FFFFFFFu}, {2, 0x80000000u}}));
    EXPECT_FALSE(m_config.LoadIniFromPackage("config/cg.txt"));
    QImage image;
    EXPECT_FALSE(m_config.LoadPackageImage("config/main1.png", image));
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(m_config.ReadPackageEntry("launcher.swf", bytes));
    // A failed read leaves the output empty; only the ini and picture loads show messages,
    // ReadPackageEntry fails silently.
    EXPECT_TRUE(bytes.empty());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"读取ini文件失败", "启动失败"}, {"读取图片失败", "启动失败"}};
    EXPECT_EQ(m_messages.shown, expected);
}

TEST_F(PackageEntryLimitTest, EachKindOfEntryIsReadUpToItsLimit) {
    // "[global]\n;" is 10 bytes, so cg.txt is exactly MaxSettingsTextBytes long and big.txt, one
    // byte longer, is over.
    const std::string text = "[global]\n;" + std::string(settings::MaxSettingsTextBytes - 10, 'x');
    ASSERT_TRUE(Open(
        {{.name = "config/cg.txt", .content = text},
         {.name = "config/big.txt", .content = text + "\n"},
         {.name = "config/pic.png", .content = std::string(settings::MaxPictureBytes + 1, 'p')}}));
    EXPECT_TRUE(m_config.LoadIniFromPackage("config/cg.txt"));
    EXPECT_FALSE(m_config.LoadIniFromPackage("config/big.txt"));
    QImage image;
    EXPECT_FALSE(m_config.LoadPackageImage("config/pic.png", image));
    // Other entries may be larger, up to the general limit.
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(m_config.ReadPackageEntry("config/pic.png", bytes));
    EXPECT_EQ(bytes.size(), settings::MaxPictureBytes + 1);
}

}  // namespace

/*
 * Tests LauncherConfig loading launcher settings from a zip archive appended to an executable.
 * OpenPackageFile opens the file and finds the archive, LoadIniFromPackage reads one entry as INI
 * text and LoadSettings turns it into LauncherSettings; the tests call them in that order.
 * Failures go to the message recorder as text and title pairs, compared against what Messages
 * captured. Further tests cover ReadLeadingInt, the message for each kind of package failure, and
 * archives whose offsets count from either the archive's start or the executable's.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestPackage.h"
#include "ZipTestArchive.h"
#include "ini/IniReader.h"
#include "settings/LauncherConfig.h"

namespace {

using settings::LauncherConfig;
using testpkg::Messages;

// The aesKey expected when the key is absent; its 16 characters are the length LoadSettings
// accepts.
constexpr const char* ValidKey = "Kv3pQm8sRt1wYz6h";

// Loads cg.txt text through a real packed executable.
class ConfigFixture : public ::testing::Test {
protected:
    // Packs cgText into a fresh executable and runs all three loading steps, stopping at the first
    // that fails.
    bool Load(const std::string& cgText) {
        std::string path =
            testpkg::ExecutableWith(m_dir, testpkg::Zip({{"config/cg.txt", cgText}}));
        return m_config.OpenPackageFile(path) && m_config.LoadIniFromPackage("config/cg.txt") &&
               m_config.LoadSettings();
    }
    const settings::LauncherSettings& S() const { return m_config.Settings(); }

    testpkg::TempDir m_dir;
    Messages m_messages;
    // Declared after m_messages so the recorder it is given comes from an already built Messages.
    LauncherConfig m_config{m_messages.Recorder()};
};

TEST_F(ConfigFixture, AbsentKeysTakeTheirDefaults) {
    ASSERT_TRUE(Load("[global]\nlinkCount=1\n"));
    EXPECT_EQ(S().port, 80);
    EXPECT_EQ(S().minGameWidth, 800);
    EXPECT_EQ(S().minGameHeight, 600);
    EXPECT_EQ(S().titleColor, 0xFFFFFF);
    EXPECT_EQ(S().suffix, "cbp,swf,zip,txt,dat");
    EXPECT_EQ(S().spid, "mrvk_pzo");
    EXPECT_EQ(S().swf, "GameFrame.dat");
    EXPECT_EQ(S().hashdicttxt, "hashdict.txt");
    EXPECT_EQ(S().ipEchoUrl, "http://2024.ip138.com/");
    EXPECT_EQ(S().aesKey, ValidKey);
    // Eight edge images default to 9, five tip messages to empty strings.
    EXPECT_EQ(S().edgeImages, std::vector<int32_t>(8, 9));
    EXPECT_EQ(S().tipmsgs, std::vector<std::string>(5, ""));
    // linkCount=1 with no [link1] section still gives one link, with url "_blank".
    ASSERT_EQ(S().links.size(), 1u);
    EXPECT_EQ(S().links[0].url, "_blank");
    EXPECT_TRUE(m_messages.shown.empty());
}

TEST_F(ConfigFixture, ValuesEmptyValuesAndNumberedSections) {
    ASSERT_TRUE(
        Load("[global]\nlinkCount=2\nport=\nedgeImage1=3\nedgeImage2=4\nedgeImage4=6\n"
             "tipmsg2=正在检查更新\npicCount=2\ngameButtonCount=1\nmenuCount=1\n"
             "[link2]\nurl=http://example.test/a\nx=10\ny=20\nwidth=30\nheight=40\ntype=2\n"
             "[gamePic1]\nx=1\ny=2\nwidth=3\nheight=4\ninterval=5\ncount=6\n"
             "[menu1]\ntitle=清除缓存\ntype=3\n"
             "[gamebutton1]\nx=5\ntitle=官网\nurl=http://a.test/?a=1;b=2\n"));
    EXPECT_EQ(S().port, 0);
    EXPECT_EQ(S().edgeImages, (std::vector<int32_t>{3, 4, 9, 6, 9, 9, 9, 9}));
    EXPECT_EQ(S().tipmsgs[1], "正在检查更新");
    // [link1] is absent so the first link keeps its default while [link2] fills the second.
    EXPECT_EQ(S().links[0].url, "_blank");
    EXPECT_EQ(S().links[1].url, "http://example.test/a");
    EXPECT_EQ(S().links[1].height, 40);
    EXPECT_EQ(S().links[1].type, 2);
    ASSERT_EQ(S().gamePics.size(), 2u);
    EXPECT_EQ(S().gamePics[0].count, 6);
    // picCount=2 with only [gamePic1] gives a second picture with all fields zero.
    EXPECT_EQ(S().gamePics[1].x, 0);
    EXPECT_EQ(S().gamePics[1].count, 0);
    ASSERT_EQ(S().menus.size(), 1u);
    EXPECT_EQ(S().menus[0].title, "清除缓存");
    ASSERT_EQ(S().gameButtons.size(), 1u);
    EXPECT_EQ(S().gameButtons[0].x, 5);
    EXPECT_EQ(S().gameButtons[0].color, 0xFFFFFF);
    EXPECT_EQ(S().gameButtons[0].title, "官网");
    // A ';' inside a value is kept rather than starting a comment.
    EXPECT_EQ(S().gameButtons[0].url, "http://a.test/?a=1;b=2");
}

TEST_F(ConfigFixture, FlagsAreTrueFromOne) {
    // 1 and 7 give true; 0, an absent key and non-numeric text give false.
    const std::pair<const char*, bool> cases[] = {{"BoLihk=1\n", true},
                                                  {"BoLihk=7\n", true},
                                                  {"BoLihk=0\n", false},
                                                  {"", false},
                                                  {"BoLihk=yes\n", false}};
    for (const auto& [line, expected] : cases) {
        // A fresh config per case so no case sees values left by the one before.
        LauncherConfig config(m_messages.Recorder());
        std::string path = testpkg::ExecutableWith(
            m_dir,
            testpkg::Zip({{"config/cg.txt", std::string("[global]\nlinkCount=1\n") + line}}));
        ASSERT_TRUE(config.OpenPackageFile(path) && config.LoadIniFromPackage("config/cg.txt") &&
                    config.LoadSettings());
        EXPECT_EQ(config.Settings().BoLihk, expected) << line;
    }
}

TEST_F(ConfigFixture, KeyOfWrongLengthStopsBeforePort) {
    // Fifteen and seventeen characters, one either side of the accepted sixteen.
    for (const char* key : {"Kv3pQm8sRt1wYz6", "Kv3pQm8sRt1wYz6hX"}) {
        Messages messages;
        LauncherConfig config(messages.Recorder());
        std::string path = testpkg::ExecutableWith(
            m_dir, testpkg::Zip({{"config/cg.txt", std::string("[global]\nlinkCount=1\nport=1234\n"
                                                               "aesKey=") +
                                                       key + "\n"}}));
        ASSERT_TRUE(config.OpenPackageFile(path));
        ASSERT_TRUE(config.LoadIniFromPackage("config/cg.txt"));
        EXPECT_FALSE(config.LoadSettings());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].first, "len error");
        EXPECT_EQ(messages.shown[0].second, "load fail");
        // Port stays 80 although port=1234 is in the file, so loading stopped before reading it.
        EXPECT_EQ(config.Settings().port, 80);
    }
}

TEST_F(ConfigFixture, NoLinksEndsWithoutMessage) {
    // linkCount=0 makes loading fail with no message shown.
    EXPECT_FALSE(Load("[global]\nlinkCount=0\n"));
    EXPECT_TRUE(m_messages.shown.empty());
}

TEST_F(ConfigFixture, NamesMatchInAnyCaseAndByteOrderMarkIsSkipped) {
    ASSERT_TRUE(Load(
        "\xEF\xBB\xBF[GLOBAL]\nLINKCOUNT=1\nConnectPort=18200\n[Link1]\nURL=http://x.test/\n"));
    EXPECT_EQ(S().linkCount, 1);
    EXPECT_EQ(S().connectPort, 18200);
    EXPECT_EQ(S().links[0].url, "http://x.test/");
}

TEST_F(ConfigFixture, LongTextIsCutToCapacityOnCharacterBoundary) {
    std::string title;
    for (int i = 0; i < 60; ++i) {
        title += "演";  // 3 bytes each, 180 bytes
    }
    ASSERT_TRUE(
        Load("[global]\nlinkCount=1\ntitle=" + title + "\nspid=abcdefghijklmnopqrstuvwxyz\n"));
    EXPECT_EQ(S().title.size(), 126u);  // 42 whole characters within 127 bytes
    EXPECT_EQ(S().title, title.substr(0, 126));
    EXPECT_EQ(S().spid, "abcdefghijklmnopqrs");
}

TEST(IniReaderTest, IntegerReading) {
    const std::pair<const char*, int32_t> cases[] = {
        {"  -42abc", -42}, {"+7", 7}, {"abc", 0}, {"", 0}, {"99999999999", 2147483647}};
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(settings::ReadLeadingInt(text), expected) << text;
    }
}

TEST(StartupMessagesTest, PackageFailuresShowTheirMessages) {
    testpkg::TempDir dir;
    struct Case {
        std::string appended;
        const char* expected;
    };
    settings::test::ZipTestArchive unfitting =
        settings::test::BuildZip({{.name = "config/cg.txt", .content = "[global]\n"}});
    // Larger than the bytes before the record, though not than the image in front of them.
    settings::test::Put32(unfitting.bytes, unfitting.endRecord + 12,
                          static_cast<uint32_t>(unfitting.endRecord + 100));
    const Case cases[] = {
        {"", "没有附加配置文件,请打包配置文件"},
        {"this is not a zip archive at all", "OpenZip失败"},
        {settings::test::BuildZip({}).bytes, "OpenZip失败"},  // only an end record
        {unfitting.bytes, "OpenZip失败"},
    };
    for (const Case& c : cases) {
        Messages messages;
        LauncherConfig config(messages.Recorder());
        EXPECT_FALSE(config.OpenPackageFile(testpkg::ExecutableWith(dir, c.appended)));
        ASSERT_EQ(messages.shown.size(), 1u) << c.expected;
        EXPECT_EQ(messages.shown[0].first, c.expected);
        EXPECT_EQ(messages.shown[0].second, "启动失败");
    }

    // A file that cannot be mapped says so; one that cannot be opened fails silently.
    std::ofstream((dir.Path() / "empty").string());
    // An empty file, a path that does not exist and a directory.
    const std::pair<std::string, std::vector<std::string>> files[] = {
        {(dir.Path() / "empty").string(), {"CreateMapFile fail"}},
        {(dir.Path() / "missing").string(), {}},
        {dir.Path().string(), {}},
    };
    for (const auto& [path, expected] : files) {
        Messages messages;
        LauncherConfig config(messages.Recorder());
        EXPECT_FALSE(config.OpenPackageFile(path));
        std::vector<std::string> shown;
        for (const auto& [text, title] : messages.shown) {
            EXPECT_EQ(title, "启动失败");
            shown.push_back(text);
        }
        EXPECT_EQ(shown, expected) << path;
    }

    Messages messages;
    LauncherConfig config(messages.Recorder());
    // An archive without config/cg.txt opens; only reading the missing entry fails, with one
    // message.
    ASSERT_TRUE(config.OpenPackageFile(
        testpkg::ExecutableWith(dir, testpkg::Zip({{"config/other.txt", "x"}}))));
    EXPECT_FALSE(config.LoadIniFromPackage("config/cg.txt"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, "读取ini文件失败");
}

}  // namespace

namespace {

TEST(PackageOffsetsTest, AppendedRawAndWithFileOffsetsBothOpen) {
    testpkg::TempDir dir;
    // Used as the offset base so the entries' offsets count from the start of the executable in
    // front of the archive.
    const uint32_t imageBytes = static_cast<uint32_t>(std::filesystem::file_size("/bin/true"));
    const std::vector<settings::test::ZipTestEntry> entries = {
        {.name = "config/cg.txt", .content = "[global]\nlinkCount=1\ntitle=offsets\n"}};
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 0},           // offsets from the archive's own start
        {imageBytes, 0},  // offsets from the start of the executable
    };
    for (const auto& [offsetBase, bytesBefore] : cases) {
        LauncherConfig config([](const std::string&, const std::string&) {});
        std::string client =
            testpkg::ExecutableWith(dir, settings::test::BuildZip(entries, offsetBase).bytes,
                                    "client" + std::to_string(offsetBase));
        ASSERT_TRUE(config.OpenPackageFile(client)) << offsetBase;
        // Both layouts give 0 from PackageBytesBefore.
        EXPECT_EQ(settings::PackageBytesBefore(config.Package()), bytesBefore);
        ASSERT_TRUE(config.LoadIniFromPackage("config/cg.txt"));
        ASSERT_TRUE(config.LoadSettings());
        EXPECT_EQ(config.Settings().title, "offsets");
    }
}

}  // namespace

/*
 * Checks the demo package. The demo-art program must still draw every committed picture at the
 * expected size and alpha, within a small pixel difference. The package's cg.txt must load, and
 * each control it places must fit its picture. DrawnPictures runs demo-art into a temporary
 * folder. DemoSettings loads cg.txt through IniReader and ReadLauncherSettings and offers opacity
 * and colour-key checks over rectangles. The geometry tests tie the rectangles and picture numbers
 * in the settings to main1.png, style.png and update.png.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ini/IniReader.h"
#include "settings/LauncherSettings.h"

// posix_spawn takes the environment block explicitly; passing environ gives demo-art the test's
// own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path PackageFolder() {
    // Set at build time to the package's config folder.
    return DEMO_PACKAGE_CONFIG_DIR;
}

// Runs demo-art into a fresh temporary folder; the folder is removed afterwards.
class DrawnPictures {
public:
    DrawnPictures() {
        // mkdtemp fills in the XXXXXX in place, so it needs a writable buffer.
        std::string pattern = (fs::temp_directory_path() / "demo-art-XXXXXX").string();
        m_folder = mkdtemp(pattern.data());
        const std::string program = DEMO_ART_PROGRAM;
        const std::string folder = m_folder.string();
        // argv entries are char*, so the strings are cast; posix_spawn does not change them.
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(folder.c_str()),
                        nullptr};
        pid_t child = 0;
        int status = -1;
        // The exit code stays -1 if spawning or waiting fails, or if the child ends by a signal.
        if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) == 0 &&
            waitpid(child, &status, 0) == child) {
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    ~DrawnPictures() {
        // Removal errors are ignored, so the destructor never throws.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    DrawnPictures(const DrawnPictures&) = delete;
    DrawnPictures& operator=(const DrawnPictures&) = delete;

    int ExitCode() const { return m_exitCode; }
    const fs::path& Folder() const { return m_folder; }

private:
    fs::path m_folder;
    int m_exitCode = -1;
};

std::set<std::string> PngNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".png") {
            names.insert(entry.path().filename().string());
        }
    }
    return names;
}

QImage Picture(const std::string& name) {
    return QImage(QString::fromStdString((PackageFolder() / name).string()));
}

// Share of pixels that differ clearly between two pictures of the same size: tolerates small
// rasteriser drift, catches pictures that were not drawn again after the drawing changed.
double ShareOfChangedPixels(const QImage& first, const QImage& second) {
    // Converting both to ARGB32 makes pixel() comparable whatever format each file was loaded in.
    // The caller checks first that both pictures have the same size.
    const QImage a = first.convertToFormat(QImage::Format_ARGB32);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32);
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int difference =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            // A pixel counts when any channel differs by more than 16 of 255. For example, 3 such
            // pixels in a 180 by 54 button give 3/9720, about 0.0003, well under the 0.005 bound
            // used.
            changed += difference > 16 ? 1 : 0;
        }
    }
    return static_cast<double>(changed) / (static_cast<double>(a.width()) * a.height());
}

// Size and alpha channel, checked for both the drawn and the committed copy.
struct ExpectedPicture {
    const char* name;
    int width;
    int height;
    bool alpha;
};

// What the windows rely on: main1.png carries per-pixel alpha, everything else is opaque.
const ExpectedPicture ExpectedPictures[] = {
    {"main1.png", 900, 560, true}, {"update.png", 520, 124, false}, {"style.png", 344, 112, false},
    {"logo.png", 150, 30, false},  {"1_n.png", 180, 54, false},     {"1_d.png", 180, 54, false},
    {"2_n.png", 180, 54, false},   {"2_d.png", 180, 54, false},     {"3_n.png", 180, 54, false},
    {"3_d.png", 180, 54, false},   {"4_n.png", 180, 54, false},     {"4_d.png", 180, 54, false},
    {"5_n.png", 32, 28, false},    {"5_d.png", 32, 28, false},      {"6_n.png", 32, 28, false},
    {"6_d.png", 32, 28, false},    {"8_n.png", 30, 30, false},      {"8_d.png", 30, 30, false},
};

// Each expected picture must exist in both folders, and neither folder may hold any other PNG.
TEST(DemoArt, DrawsEveryPictureOfThePackageAsCommitted) {
    DrawnPictures drawn;
    ASSERT_EQ(drawn.ExitCode(), 0);
    std::set<std::string> expectedNames;
    for (const ExpectedPicture& expected : ExpectedPictures) {
        SCOPED_TRACE(expected.name);
        expectedNames.insert(expected.name);
        std::vector<QImage> images;
        // images[0] is the fresh drawing and images[1] the committed file.
        for (const fs::path& folder : {drawn.Folder(), PackageFolder()}) {
            const QImage image(QString::fromStdString((folder / expected.name).string()));
            ASSERT_FALSE(image.isNull()) << folder;
            EXPECT_EQ(image.width(), expected.width);
            EXPECT_EQ(image.height(), expected.height);
            EXPECT_EQ(image.hasAlphaChannel(), expected.alpha);
            images.push_back(image);
        }
        ASSERT_EQ(images[0].size(), images[1].size());
        EXPECT_LT(ShareOfChangedPixels(images[0], images[1]), 0.005)
            << "the committed picture is not what demo-art draws now";
    }
    EXPECT_EQ(PngNames(drawn.Folder()), expectedNames);
    EXPECT_EQ(PngNames(PackageFolder()), expectedNames);
}

TEST(DemoArt, LauncherPictureIsTransparentAroundAnOpaquePanel) {
    const QImage main1 = Picture("main1.png");
    ASSERT_FALSE(main1.isNull());
    // 899 and 559 are the last column and row of the 900 by 560 picture.
    for (const QPoint corner : {QPoint(0, 0), QPoint(899, 0), QPoint(0, 559), QPoint(899, 559)}) {
        EXPECT_EQ(qAlpha(main1.pixel(corner)), 0) << corner.x() << "," << corner.y();
    }
    // The centre pixel must lie on the opaque panel.
    EXPECT_EQ(qAlpha(main1.pixel(450, 280)), 255);
}

// Loads the package's cg.txt the way the client does.
class DemoSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // Binary mode hands IniReader the file's bytes unchanged, line endings included.
        std::ifstream file(PackageFolder() / "cg.txt", std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        ASSERT_TRUE(m_ini.Load(text.str()));
        ASSERT_EQ(settings::ReadLauncherSettings(m_ini, m_settings),
                  settings::SettingsResult::Loaded);
    }

    // Every pixel of the rectangle is opaque in the picture.
    static bool OpaqueIn(const QImage& image, const QRect& rect) {
        // A rectangle reaching outside the picture counts as not opaque.
        if (!image.rect().contains(rect)) {
            return false;
        }
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                if (qAlpha(image.pixel(x, y)) != 255) {
                    return false;
                }
            }
        }
        return true;
    }

    static bool ContainsColour(const QImage& image, QRgb colour) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Only the RGB bits are compared; alpha is masked off.
                if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                    return true;
                }
            }
        }
        return false;
    }
    // The colour keys of the update window and of the launcher's companion.
    static bool ContainsKeyWhite(const QImage& image) { return ContainsColour(image, 0xFFFFFF); }
    static bool ContainsKeyGreen(const QImage& image) { return ContainsColour(image, 0x00FF00); }

    const settings::GamePicItem& Pic(int number) const {
        // Picture numbers in cg.txt start at 1; at() throws for a number past the list.
        return m_settings.gamePics.at(static_cast<size_t>(number - 1));
    }

    settings::IniReader m_ini;
    settings::LauncherSettings m_settings;
};

TEST_F(DemoSettings, GlobalSectionHoldsEveryKeyWithinItsCapacity) {
    // Key and capacity in bytes (0: an integer or a text without fixed capacity).
    const std::map<std::string, size_t> keys = {
        {"gameheader", 64},
        {"linkCount", 0},
        {"left", 0},
        {"right", 0},
        {"top", 0},
        {"bottom", 0},
        {"topLeftImage", 0},
        {"topRightImage", 0},
        {"bottomLeftImage", 0},
        {"bottomRight", 0},
        {"topImage", 0},
        {"leftImage", 0},
        {"htmlHeadHeight", 0},
        {"minGameWidth", 0},
        {"minGameHeight", 0},
        {"loginWidth", 0},
        {"loginHeight", 0},
        {"edgeImage1", 0},
        {"edgeImage2", 0},
        {"edgeImage3", 0},
        {"edgeImage4", 0},
        {"edgeImage5", 0},
        {"edgeImage6", 0},
        {"edgeImage7", 0},
        {"edgeImage8", 0},
        {"titleColor", 0},
        {"loginCenterColor", 0},
        {"title", 128},
        {"firstUrl", 128},
        {"BoRegedit", 0},
        {"BoLihk", 0},
        {"notityTitle", 64},
        {"notifyCloseTitle", 64},
        {"initname", 64},
        {"suffix", 48},
        {"from", 64},
        {"clearFlashTitle", 64},
        {"clearFlashMsg", 128},
        {"closeMsg", 64},
        {"versionUrl", 128},
        {"exeUrl", 128},
        {"server", 64},
        {"version", 64},
        {"spid", 20},
        {"loginPhpName", 32},
        {"gameClientPhpName", 32},
        {"hashkey", 32},
        {"hashdicttxt", 32},
        {"hashdictzip", 32},
        {"BoPlaySwf", 0},
        {"swf", 32},
        {"aesKey", 32},
        {"port", 0},
        {"menuCount", 0},
        {"logintexts", 64},
        {"loginTextX", 0},
        {"loginTextY", 0},
        {"logx", 0},
        {"logy", 0},
        {"titlex", 0},
        {"titley", 0},
        {"titleWidth", 0},
        {"titleHeight", 0},
        {"force", 0},
        {"connectPort", 0},
        {"tipmsg1", 0},
        {"tipmsg2", 0},
        {"tipmsg3", 0},
        {"tipmsg4", 0},
        {"tipmsg5", 0},
        {"picCount", 0},
        {"gameButtonCount", 0},
    };
    for (const auto& [key, capacity] : keys) {
        // A null default tells a missing key apart from an empty value.
        const char* value = m_ini.GetString("global", key.c_str(), nullptr);
        ASSERT_NE(value, nullptr) << key;
        if (capacity > 0) {
            // Strictly shorter: a capacity of 64 allows at most 63 bytes.
            EXPECT_LT(std::strlen(value), capacity) << key;
        }
    }
    EXPECT_EQ(m_settings.aesKey, "Kv1mUx4yDb3qZz9p");
    // One byte: the game server's address comes from the command line.
    EXPECT_EQ(m_settings.firstUrl.size(), 1u);
    EXPECT_EQ(m_settings.connectPort, 18200);
    // The update window uses these two as formats with one integer.
    for (const size_t index : {1u, 3u}) {
        const std::string& format = m_settings.tipmsgs[index];
        // The first %d must also be the last percent sign. With the next check, formats such as
        // "%d of %d" or "%s" are refused.
        EXPECT_EQ(format.find("%d"), format.rfind('%')) << format;
        EXPECT_NE(format.find("%d"), std::string::npos) << format;
    }
}

TEST_F(DemoSettings, LauncherControlsFitTheirPicturesOnTheOpaquePanel) {
    const QImage main1 = Picture("main1.png");
    int browsers = 0;
    for (size_t i = 0; i < m_settings.links.size(); ++i) {
        const settings::LinkItem& link = m_settings.links[i];
        SCOPED_TRACE("link" + std::to_string(i + 1));
        const QRect area(link.x, link.y, link.width, link.height);
        EXPECT_TRUE(OpaqueIn(main1, area));
        // Type 4 is a browser area with no button pictures; exactly one such area is expected.
        if (link.type == 4) {
            ++browsers;
            continue;
        }
        ASSERT_GE(link.type, 1);
        ASSERT_LE(link.type, 3);
        for (const char* state : {"n", "d"}) {
            // Pictures are named by the link's one-based number and state; link 2 uses 2_n.png and
            // 2_d.png.
            const QImage button = Picture(std::to_string(i + 1) + "_" + state + ".png");
            ASSERT_FALSE(button.isNull()) << state;
            EXPECT_EQ(button.size(), area.size()) << state;
            // Pure green anywhere in a button would match the companion's colour key.
            EXPECT_FALSE(ContainsKeyGreen(button)) << state;
        }
    }
    EXPECT_EQ(browsers, 1);
    EXPECT_TRUE(main1.rect().contains(QPoint(m_settings.loginTextX, m_settings.loginTextY)));
}

TEST_F(DemoSettings, GameWindowPiecesLieInTheStylePicture) {
    const QImage style = Picture("style.png");
    ASSERT_EQ(m_settings.edgeImages.size(), 8u);
    std::vector<QRect> pieces;
    // edgeImages holds picture numbers, which Pic resolves to rectangles in style.png.
    for (const int32_t number : m_settings.edgeImages) {
        const settings::GamePicItem& pic = Pic(number);
        pieces.emplace_back(pic.x, pic.y, pic.width, pic.height);
        EXPECT_TRUE(style.rect().contains(pieces.back())) << "gamePic" << number;
    }
    // Corners and strips meet: the top row shares the strip height, the sides share a width.
    const int strip = pieces[1].height();
    EXPECT_EQ(pieces[0].height(), strip);
    EXPECT_EQ(pieces[2].height(), strip);
    EXPECT_EQ(pieces[3].width(), pieces[0].width());
    EXPECT_EQ(pieces[4].width(), pieces[2].width());
    EXPECT_EQ(pieces[5].height(), pieces[6].height());
    EXPECT_EQ(pieces[7].height(), pieces[6].height());

    std::set<int32_t> types;
    for (const settings::GameButtonItem& button : m_settings.gameButtons) {
        SCOPED_TRACE("button type " + std::to_string(button.type));
        types.insert(button.type);
        const settings::GamePicItem& pic = Pic(button.image);
        // A button picture stacks three states vertically with interval pixels between them;
        // height 20 and interval 2 need 3 × 20 + 2 × 2 = 64 rows.
        const QRect states(pic.x, pic.y, pic.width, 3 * pic.height + 2 * pic.interval);
        EXPECT_TRUE(style.rect().contains(states));
        EXPECT_LT(button.x, 0);
        EXPECT_GE(button.y, 0);
        // Each button must fit within the top strip's height.
        EXPECT_LE(button.y + pic.height, strip);
    }
    EXPECT_EQ(types, (std::set<int32_t>{1, 5, 6, 7, 8, 10, 11, 12, 13}));

    const QImage logo = Picture("logo.png");
    // The logo fits within the strip's height, and the title starts to the right of it.
    EXPECT_LE(m_settings.logy + logo.height(), strip);
    EXPECT_GE(m_settings.titlex, m_settings.logx + logo.width());
}

TEST_F(DemoSettings, UpdateWindowControlsLieOnItsPanelWithoutTheKeyColour) {
    const QImage update = Picture("update.png");
    const QImage style = Picture("style.png");
    // White is the window's colour key: only the corners outside the rounded panel show it.
    EXPECT_EQ(update.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_FALSE(ContainsKeyWhite(update.copy(update.rect().adjusted(12, 12, -12, -12))));
    // Once the top and bottom 12 rows are cut away, no white remains, so the key colour is
    // confined to those rows.
    EXPECT_FALSE(ContainsKeyWhite(update.copy(update.rect().adjusted(0, 12, 0, -12))));

    const settings::GamePicItem& bar = Pic(17);
    // Built from two corners, width and height act as the right and bottom edges plus one. For
    // example, x 10 and width 500 give columns 10 to 499.
    const QRect barRect(QPoint(bar.x, bar.y), QPoint(bar.width - 1, bar.height - 1));
    EXPECT_TRUE(update.rect().contains(barRect));
    EXPECT_FALSE(ContainsKeyWhite(update.copy(barRect)));

    const settings::GamePicItem& tile = Pic(18);
    const QRect tileRect(tile.x, tile.y, tile.width, tile.height);
    ASSERT_TRUE(style.rect().contains(tileRect));
    EXPECT_FALSE(ContainsKeyWhite(style.copy(tileRect)));
    // The tile must be exactly two pixels shorter than the bar it fills.
    EXPECT_EQ(tile.height, barRect.height() - 2);

    const settings::GamePicItem& restart = Pic(19);
    for (const char* state : {"n", "d"}) {
        // For picture 19, count names the button pictures: a count of 8 would select 8_n.png and
        // 8_d.png.
        const QImage button = Picture(std::to_string(restart.count) + "_" + state + ".png");
        ASSERT_FALSE(button.isNull()) << state;
        // The button sits at the picture's x and y and takes the button picture's own size.
        const QRect area(QPoint(restart.x, restart.y), button.size());
        EXPECT_TRUE(update.rect().contains(area)) << state;
        EXPECT_FALSE(area.intersects(barRect)) << state;
        EXPECT_FALSE(ContainsKeyWhite(button)) << state;
    }
}

}  // namespace

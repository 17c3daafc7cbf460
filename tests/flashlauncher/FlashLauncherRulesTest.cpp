/*
 * Tests the rules behind the Flash launcher that need no window. It covers pulling the call name
 * out of an invoke request, mapping names to actions and link indices, and recognising the quit
 * command. It also covers building a region from every pixel whose colour differs from a key
 * colour.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "flashlauncher/ColorKeyRegion.h"
#include "flashlauncher/FlashLauncherCalls.h"

namespace {

using launcher::FlashLauncherAction;

// The name is the text between the first pair of double quotes; an empty name gives an empty
// string, and so do an unclosed quote and a request with no quote at all.
TEST(FlashLauncherCallsTest, NameIsTheFirstQuotedText) {
    const struct {
        const char* request;
        const char* name;
    } cases[] = {
        {R"(<invoke name="!2" returntype="xml"><arguments/></invoke>)", "!2"},
        {R"(<invoke name="end" returntype="xml"><arguments><string>x</string></arguments></invoke>)",
         "end"},
        {R"(<invoke name="" returntype="xml"/>)", ""},
        {R"(<invoke name="quit)", ""},
        {"no quotes at all", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launcher::FlashCallName(QString::fromUtf8(c.request)), QString::fromUtf8(c.name))
            << c.request;
    }
    // Names longer than FlashCallNameMaxChars are cut to that many characters.
    const QString longName(100, QLatin1Char('a'));
    EXPECT_EQ(launcher::FlashCallName("<invoke name=\"" + longName + "\">"),
              longName.left(launcher::FlashCallNameMaxChars));
}

// With three links, "!n" opens link n - 1 for n in 1..3. Leading zeros and text after the digits
// are accepted, while zero, out-of-range, negative, non-numeric, empty and overflowing numbers
// give None. Word commands match exactly, including case and trailing spaces.
TEST(FlashLauncherCallsTest, NamesAndLinkNumbers) {
    const struct {
        const char* name;
        FlashLauncherAction action;
        std::size_t linkIndex;
    } cases[] = {
        {"!1", FlashLauncherAction::OpenLink, 0},
        {"!2", FlashLauncherAction::OpenLink, 1},
        {"!3", FlashLauncherAction::OpenLink, 2},
        {"!03", FlashLauncherAction::OpenLink, 2},
        {"!2x", FlashLauncherAction::OpenLink, 1},
        {"!0", FlashLauncherAction::None, 0},
        {"!4", FlashLauncherAction::None, 0},
        {"!-1", FlashLauncherAction::None, 0},
        {"!x", FlashLauncherAction::None, 0},
        {"!", FlashLauncherAction::None, 0},
        {"!99999999999999999999", FlashLauncherAction::None, 0},
        {"quit", FlashLauncherAction::Quit, 0},
        {"minimal", FlashLauncherAction::Minimise, 0},
        {"end", FlashLauncherAction::End, 0},
        {"Quit", FlashLauncherAction::None, 0},
        {"end ", FlashLauncherAction::None, 0},
        {"JsCallClient", FlashLauncherAction::None, 0},
        {"", FlashLauncherAction::None, 0},
    };
    for (const auto& c : cases) {
        const launcher::FlashLauncherCall call = launcher::ParseFlashLauncherCall(c.name, 3);
        EXPECT_EQ(call.action, c.action) << c.name;
        EXPECT_EQ(call.linkIndex, c.linkIndex) << c.name;
    }
    // With no links, even "!1" is out of range.
    EXPECT_EQ(launcher::ParseFlashLauncherCall("!1", 0).action, FlashLauncherAction::None);
}

// Only the exact lowercase "quit" counts; other launcher words such as "end" do not.
TEST(FlashLauncherCallsTest, OnlyQuitCommandQuits) {
    EXPECT_TRUE(launcher::IsFlashQuitCommand("quit"));
    for (const char* command : {"QUIT", "start", "end", "minimal", ""}) {
        EXPECT_FALSE(launcher::IsFlashQuitCommand(command)) << command;
    }
}

// White pixels drop out whatever their alpha; near-white stays; shapes with holes keep them.
TEST(ColorKeyRegionTest, KeepsExactlyTheNonKeyPixels) {
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(0xffffffff);
    QPainter painter(&image);
    painter.fillRect(QRect(5, 5, 10, 10), QColor(0x102030));
    painter.fillRect(QRect(8, 8, 4, 4), Qt::white);  // a hole
    painter.fillRect(QRect(20, 3, 15, 20), QColor(0xfefefe));
    painter.end();
    image.setPixel(0, 29, 0x00ffffff);  // transparent white is still the key
    image.setPixel(39, 0, 0x80000000);

    // A pixel is in the region exactly when its RGB differs from the key, and alpha is ignored. So
    // transparent white at (0,29) drops out, half-transparent black at (39,0) stays, near-white
    // stays, and the white hole inside the dark square stays a hole.
    const QRegion region = launcher::RegionWithoutKeyColor(image, 0xffffff);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            EXPECT_EQ(region.contains(QPoint(x, y)), (image.pixel(x, y) & 0xffffff) != 0xffffff)
                << x << "," << y;
        }
    }
    // A null image and an image made only of the key colour both give an empty region.
    EXPECT_TRUE(launcher::RegionWithoutKeyColor(QImage(), 0xffffff).isEmpty());
    QImage white(16, 16, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_TRUE(launcher::RegionWithoutKeyColor(white, 0xffffff).isEmpty());
    // Another format is read by its colours too.
    EXPECT_EQ(
        launcher::RegionWithoutKeyColor(image.convertToFormat(QImage::Format_RGB888), 0xffffff),
        region);
}

}  // namespace

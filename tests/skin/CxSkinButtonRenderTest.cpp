/*
 * Renders the skinned button onto a backdrop and checks pixels. It covers which state picture is
 * shown, how draw modes place the picture, the disabled and pushed caption, the focus rectangle,
 * mask shaping and border edges. Each test creates a button on a backdrop, passes pictures through
 * SetSkin, drives a state, and reads a Snapshot of the backdrop. In these calls SetSkin takes six
 * pictures, the sixth being the mask, then a draw mode and two numbers that the border and focus
 * tests vary.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <string>

#include "SkinFixtures.h"
#include "skin/CxSkinButton.h"

using namespace skin_test;
using skin::CxSkinButton;

namespace {

constexpr QSize ButtonSize(40, 30);
// Placed at (10, 10), the button covers columns 10 to 49 and rows 10 to 39 of the backdrop.
const QRect ButtonRect(QPoint(10, 10), ButtonSize);

enum class State { Idle, Hover, Focus, Pushed, Checked, Disabled };

// One parameter row: the state to enter, whether every state picture is given, and the colour
// expected inside the button.
struct Look {
    State state;
    bool allBitmaps;
    QColor expected;
};

// Sends a synthetic mouse move at (5, 5) in button coordinates with no button held, which puts the
// button in its hover state.
void Hover(CxSkinButton& button) {
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), button.mapToGlobal(QPointF(5, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &move);
}

void Enter(CxSkinButton& button, State state) {
    switch (state) {
        case State::Idle:
            // The first control of a newly shown window takes the focus.
            QApplication::processEvents();
            // Focus is cleared after pending events run; otherwise the idle case could show the
            // focus picture.
            button.clearFocus();
            break;
        case State::Hover:
            Hover(button);
            break;
        case State::Focus:
            // The window is activated before setFocus. ASSERT inside this void helper returns only
            // from Enter, but the test is still marked failed.
            button.window()->activateWindow();
            button.setFocus();
            QApplication::processEvents();
            ASSERT_TRUE(button.hasFocus());
            break;
        case State::Pushed:
            button.setDown(true);
            break;
        case State::Checked:
            button.SetCheck(true);
            break;
        case State::Disabled:
            button.setEnabled(false);
            break;
    }
}

class ButtonLook : public ::testing::TestWithParam<Look> {};

// With every bitmap each state shows its own; with only normal and down, hover, focus and the
// disabled state fall back to normal.
TEST_P(ButtonLook, ShowsTheBitmapOfItsState) {
    const Look look = GetParam();
    auto backdrop = MakeBackdrop(QSize(60, 50));
    CxSkinButton button;
    ASSERT_TRUE(button.Create(L"", skin::StyleChild | skin::StyleVisible | skin::StyleAutoCheckBox,
                              ButtonRect, backdrop.get(), 201));
    const QImage none;
    if (look.allBitmaps) {
        // The expectations map the pictures by position: normal red, down green, hover blue,
        // disabled grey, focus yellow, and no mask.
        button.SetSkin(Solid(ButtonSize, Red), Solid(ButtonSize, Green), Solid(ButtonSize, Blue),
                       Solid(ButtonSize, Grey), Solid(ButtonSize, Yellow), none, 1, 0, 0);
    } else {
        button.SetSkin(Solid(ButtonSize, Red), Solid(ButtonSize, Green), none, none, none, none, 1,
                       0, 0);
    }
    Enter(button, look.state);

    const QImage shot = Snapshot(*backdrop);
    // (12, 12) and (48, 38) lie just inside opposite corners of the button, and (5, 5) lies
    // outside it.
    EXPECT_EQ(PixelAt(shot, 12, 12), look.expected);
    EXPECT_EQ(PixelAt(shot, 48, 38), look.expected);
    EXPECT_EQ(PixelAt(shot, 5, 5), Backdrop);
}

std::string LookName(const ::testing::TestParamInfo<Look>& info) {
    // The names follow the order of State's enumerators, because the cast uses them as indexes.
    static const char* const names[] = {"Idle", "Hover", "Focus", "Pushed", "Checked", "Disabled"};
    return std::string(names[static_cast<int>(info.param.state)]) +
           (info.param.allBitmaps ? "AllBitmaps" : "NormalAndDownOnly");
}

INSTANTIATE_TEST_SUITE_P(
    States, ButtonLook,
    ::testing::Values(Look{State::Idle, true, Red}, Look{State::Hover, true, Blue},
                      Look{State::Focus, true, Yellow}, Look{State::Pushed, true, Green},
                      Look{State::Checked, true, Green}, Look{State::Disabled, true, Grey},
                      Look{State::Idle, false, Red}, Look{State::Hover, false, Red},
                      Look{State::Focus, false, Red}, Look{State::Pushed, false, Green},
                      Look{State::Disabled, false, Red}),
    LookName);

TEST(ButtonLook, WithoutNormalBitmapShowsButtonFace) {
    auto backdrop = MakeBackdrop(QSize(60, 50));
    CxSkinButton button;
    ASSERT_TRUE(
        button.Create(L"", skin::StyleChild | skin::StyleVisible, ButtonRect, backdrop.get(), 201));
    const QImage shot = Snapshot(*backdrop);
    // With no SetSkin call, the button is expected to paint its palette's button colour.
    EXPECT_EQ(PixelAt(shot, 12, 12), button.palette().color(QPalette::Button));
}

// A 2 x 2 picture of four colours.
QImage Quadrants() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixelColor(0, 0, Red);
    image.setPixelColor(1, 0, Green);
    image.setPixelColor(0, 1, Blue);
    image.setPixelColor(1, 1, Yellow);
    return image;
}

QImage RenderWithMode(const QImage& picture, std::int16_t drawMode) {
    auto backdrop = MakeBackdrop(QSize(60, 50));
    CxSkinButton button;
    button.Create(L"", skin::StyleChild | skin::StyleVisible, ButtonRect, backdrop.get(), 201);
    const QImage none;
    button.SetSkin(picture, none, none, none, none, none, drawMode, 0, 0);
    return Snapshot(*backdrop).copy(ButtonRect);
}

TEST(ButtonDrawMode, StretchScalesThePictureOntoTheButton) {
    // Stretching 2 x 2 onto 40 x 30 makes each source pixel a 20 x 15 block. So (19, 14) is still
    // the red pixel and (39, 0) the green one.
    const QImage shot = RenderWithMode(Quadrants(), skin::DrawModeStretch);
    EXPECT_EQ(PixelAt(shot, 0, 0), Red);
    EXPECT_EQ(PixelAt(shot, 19, 14), Red);
    EXPECT_EQ(PixelAt(shot, 39, 0), Green);
    EXPECT_EQ(PixelAt(shot, 0, 29), Blue);
    EXPECT_EQ(PixelAt(shot, 39, 29), Yellow);
}

TEST(ButtonDrawMode, NormalCopiesThePictureUnscaledToTheCorner) {
    // Unscaled, the picture covers only (0, 0) to (1, 1), so (2, 0) already shows the backdrop.
    const QImage shot = RenderWithMode(Quadrants(), skin::DrawModeNormal);
    EXPECT_EQ(PixelAt(shot, 0, 0), Red);
    EXPECT_EQ(PixelAt(shot, 1, 1), Yellow);
    EXPECT_EQ(PixelAt(shot, 2, 0), Backdrop);
    EXPECT_EQ(PixelAt(shot, 20, 20), Backdrop);
}

TEST(ButtonDrawMode, TileRepeatsFromTheCornerAndCutsTheLastTiles) {
    QImage tile = Solid(QSize(15, 12), Blue);
    tile.setPixelColor(0, 0, Red);
    tile.setPixelColor(14, 11, Yellow);
    const QImage shot = RenderWithMode(tile, skin::DrawModeTile);
    // Tile corners fall at multiples of 15 across and 12 down. On a 40 x 30 button the third
    // column is cut to 10 pixels and the third row to 6, so (39, 29) is tile pixel (9, 5), which
    // is blue.
    for (const QPoint corner : {QPoint(0, 0), QPoint(15, 0), QPoint(30, 12), QPoint(0, 24)}) {
        EXPECT_EQ(PixelAt(shot, corner.x(), corner.y()), Red) << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(PixelAt(shot, 14, 11), Yellow);
    EXPECT_EQ(PixelAt(shot, 29, 23), Yellow);
    EXPECT_EQ(PixelAt(shot, 39, 29), Blue);  // cut tile
}

TEST(ButtonDrawMode, OutOfRangeModeIsClampedToTile) {
    QImage tile = Solid(QSize(15, 12), Blue);
    tile.setPixelColor(0, 0, Red);
    // A mode of 7 is expected to tile, so the second tile's red corner is at (15, 12).
    const QImage shot = RenderWithMode(tile, 7);
    EXPECT_EQ(PixelAt(shot, 15, 12), Red);
}

TEST(ButtonCaption, DisabledCaptionIsEmbossed) {
    // The test relies on the caption font coming from the application font set for QMenu. A bold
    // font without antialiasing makes pixels equal the palette colours exactly. The previous font
    // is restored once the snapshot is taken.
    QFont crisp("DejaVu Sans", 20, QFont::Bold);
    crisp.setStyleStrategy(QFont::NoAntialias);
    const QFont previous = QApplication::font("QMenu");
    QApplication::setFont(crisp, "QMenu");

    auto backdrop = MakeBackdrop(QSize(120, 60));
    CxSkinButton button;
    button.Create(L"HI", skin::StyleChild | skin::StyleVisible | skin::StyleDisabled,
                  QRect(0, 0, 120, 60), backdrop.get(), 201);
    const QImage none;
    button.SetSkin(Solid(QSize(120, 60), Blue), none, none, none, none, none, 1, 0, 0);
    const QImage shot = Snapshot(*backdrop);
    QApplication::setFont(previous, "QMenu");

    const QColor highlight = button.palette().color(QPalette::Light);
    const QColor grey = button.palette().color(QPalette::Disabled, QPalette::WindowText);
    int greyPixels = 0;
    int highlightPixels = 0;
    // The loops stop one short of the right and bottom edges so that (x + 1, y + 1) stays inside
    // the picture.
    for (int y = 0; y < shot.height() - 1; ++y) {
        for (int x = 0; x < shot.width() - 1; ++x) {
            const QColor pixel = PixelAt(shot, x, y);
            highlightPixels += pixel == highlight ? 1 : 0;
            if (pixel == grey) {
                ++greyPixels;
                // The highlight copy lies one pixel down and right of the grey one.
                const QColor below = PixelAt(shot, x + 1, y + 1);
                ASSERT_TRUE(below == grey || below == highlight) << x << "," << y;
            }
        }
    }
    // The lower bounds show that both the grey and the highlight copy of the caption were drawn.
    EXPECT_GT(greyPixels, 20);
    EXPECT_GT(highlightPixels, 5);
}

TEST(ButtonCaption, EnabledCaptionUsesTheTextColourAndMovesWhenPushed) {
    QFont crisp("DejaVu Sans", 20, QFont::Bold);
    crisp.setStyleStrategy(QFont::NoAntialias);
    const QFont previous = QApplication::font("QMenu");
    QApplication::setFont(crisp, "QMenu");

    auto backdrop = MakeBackdrop(QSize(120, 60));
    CxSkinButton button;
    button.Create(L"I", skin::StyleChild | skin::StyleVisible, QRect(0, 0, 120, 60), backdrop.get(),
                  201);
    const QImage none;
    button.SetSkin(Solid(QSize(120, 60), Blue), Solid(QSize(120, 60), Blue), none, none, none, none,
                   1, 0, 0);
    button.SetTextColor(0x0000FF);  // red
    const QImage idle = Snapshot(*backdrop);
    button.setDown(true);
    const QImage pushed = Snapshot(*backdrop);
    QApplication::setFont(previous, "QMenu");

    // These are the bounding boxes of the red caption pixels in both snapshots. The pushed caption
    // must be the idle one moved one pixel right and one pixel down.
    const QRect idleText =
        QRegion(QBitmap::fromImage(idle.createMaskFromColor(Red.rgb(), Qt::MaskOutColor)))
            .boundingRect();
    const QRect pushedText =
        QRegion(QBitmap::fromImage(pushed.createMaskFromColor(Red.rgb(), Qt::MaskOutColor)))
            .boundingRect();
    ASSERT_FALSE(idleText.isEmpty());
    EXPECT_EQ(pushedText, idleText.translated(1, 1));
}

TEST(ButtonFocus, FocusedButtonShowsAFocusRectangleAtItsMargin) {
    auto backdrop = MakeBackdrop(QSize(60, 50));
    CxSkinButton button;
    button.Create(L"", skin::StyleChild | skin::StyleVisible, ButtonRect, backdrop.get(), 201);
    const QImage none;
    // The last argument, 4, is the margin at which the focus rectangle is expected.
    button.SetSkin(Solid(ButtonSize, Blue), none, none, none, none, none, 1, 0, 4);
    backdrop->activateWindow();
    button.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(button.hasFocus());
    const QImage focused = Snapshot(*backdrop).copy(ButtonRect);
    button.clearFocus();
    const QImage unfocused = Snapshot(*backdrop).copy(ButtonRect);

    int markedOnFrame = 0;
    // Row 4, columns 4 to 35, is the top edge of a rectangle inset 4 pixels on each side of the 40
    // x 30 button. More than 8 of these pixels must differ from blue, which allows a dotted line.
    for (int x = 4; x < 36; ++x) {
        markedOnFrame += PixelAt(focused, x, 4) != Blue ? 1 : 0;
    }
    EXPECT_GT(markedOnFrame, 8);
    // (3, 3) lies outside the margin and (20, 15) in the centre, and both stay blue. Without
    // focus, (4, 4) is blue as well.
    EXPECT_EQ(PixelAt(focused, 3, 3), Blue);
    EXPECT_EQ(PixelAt(focused, 20, 15), Blue);
    EXPECT_EQ(PixelAt(unfocused, 4, 4), Blue);
}

TEST(ButtonMask, ShapesTheButtonAndShowsTheImageWhereTheMaskIsBlack) {
    // Mask 20 x 20: magenta outside, a black 10 x 10 square at (5, 5) whose top-left 5 x 5
    // quarter is white (inside the shape, but showing what lies below).
    QImage mask = Solid(QSize(20, 20), Magenta);
    {
        QPainter painter(&mask);
        painter.fillRect(QRect(5, 5, 10, 10), Qt::black);
        painter.fillRect(QRect(5, 5, 5, 5), Qt::white);
    }
    auto backdrop = MakeBackdrop(QSize(60, 50));
    CxSkinButton button;
    button.Create(L"", skin::StyleChild | skin::StyleVisible, ButtonRect, backdrop.get(), 201);
    const QImage none;
    button.SetSkin(Solid(QSize(20, 20), Green), none, none, none, none, mask, skin::DrawModeNormal,
                   0, 0);

    // The button takes the mask's 20 x 20 size instead of the 40 x 30 it was created with.
    EXPECT_EQ(button.size(), QSize(20, 20));
    const QImage shot = Snapshot(*backdrop).copy(QRect(ButtonRect.topLeft(), QSize(20, 20)));
    // (12, 12) lies in the black part and shows the green picture. (6, 6) lies in the white
    // quarter and shows the backdrop.
    EXPECT_EQ(PixelAt(shot, 12, 12), Green);
    EXPECT_EQ(PixelAt(shot, 6, 6), Backdrop);
    for (const QPoint outside : {QPoint(0, 0), QPoint(4, 10), QPoint(15, 15), QPoint(19, 0)}) {
        EXPECT_EQ(PixelAt(shot, outside.x(), outside.y()), Backdrop)
            << outside.x() << "," << outside.y();
    }
}

TEST(ButtonMask, FullyMagentaMaskHidesTheButton) {
    auto backdrop = MakeBackdrop(QSize(60, 50));
    CxSkinButton button;
    button.Create(L"", skin::StyleChild | skin::StyleVisible, ButtonRect, backdrop.get(), 201);
    const QImage none;
    // An all-magenta mask leaves an empty shape, so nothing is painted and childAt finds no widget
    // at that point.
    button.SetSkin(Solid(ButtonSize, Green), none, none, none, none, Solid(ButtonSize, Magenta),
                   skin::DrawModeStretch, 0, 0);
    const QImage shot = Snapshot(*backdrop);
    EXPECT_EQ(PixelAt(shot, 20, 20), Backdrop);
    EXPECT_EQ(backdrop->childAt(20, 20), nullptr);
}

TEST(ButtonBorder, DrawsEdgesOverTheBitmap) {
    auto backdrop = MakeBackdrop(QSize(60, 50));
    CxSkinButton button;
    button.Create(L"", skin::StyleChild | skin::StyleVisible, ButtonRect, backdrop.get(), 201);
    const QImage none;
    // With the eighth argument set to 1, edges are expected over the picture. The corners differ
    // from blue while the centre stays blue, and the raised and sunken corners differ from each
    // other.
    button.SetSkin(Solid(ButtonSize, Blue), Solid(ButtonSize, Blue), none, none, none, none, 1, 1,
                   0);
    const QImage raised = Snapshot(*backdrop).copy(ButtonRect);
    button.setDown(true);
    const QImage sunken = Snapshot(*backdrop).copy(ButtonRect);
    EXPECT_NE(PixelAt(raised, 0, 0), Blue);
    EXPECT_NE(PixelAt(raised, 39, 29), Blue);
    EXPECT_EQ(PixelAt(raised, 20, 15), Blue);
    EXPECT_NE(PixelAt(raised, 0, 0), PixelAt(sunken, 0, 0));
}

}  // namespace

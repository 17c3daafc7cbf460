/*
 * Checks the frame layout: cutting eight frame pieces out of the style picture, which pieces each
 * window look paints and where, and where the game buttons are created and arranged. It also
 * covers the logo, title, flash area and minimum-size rules. FramePiecesFromSettings feeds both
 * the paint plan and ArrangeChildren, and the output of PlanButtons feeds ArrangeChildren and
 * FindButton, so one settings object drives them all.
 */
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "gamelogic/FramePieces.h"
#include "gamelogic/GameButtons.h"
#include "gamelogic/GameLayout.h"

using namespace game;

namespace {

// Piece sizes of gametest::FrameSettings: w0..w7 and h0..h7.
constexpr int W[8] = {10, 4, 12, 6, 8, 14, 4, 18};
// The expected restored plan fixes the piece order used below: 0 top left, 1 top, 2 top right, 3
// left, 4 right, 5 bottom left, 6 bottom, 7 bottom right.
constexpr int H[8] = {30, 31, 32, 5, 5, 16, 7, 20};

TEST(FramePieces, CutFromThePictureItemsTheEdgeImagesName) {
    settings::LauncherSettings s = gametest::FrameSettings();
    s.edgeImages = {2, 1, 3, 4, 5, 6, 0, 9};  // 0 and 9 name no picture item
    const FramePieces pieces = FramePiecesFromSettings(s);
    // Picture numbers start at 1. TopLeftPiece names picture 2, the second item, at x 10 with size
    // 4 by 31, and RightPiece names picture 5 at x 10 + 4 + 12 + 6 = 32.
    EXPECT_EQ(pieces.source[TopLeftPiece], QRect(10, 0, 4, 31));
    EXPECT_EQ(pieces.source[TopPiece], QRect(0, 0, 10, 30));
    EXPECT_EQ(pieces.source[RightPiece], QRect(32, 0, 8, 5));
    // A picture number that names nothing leaves the source null and the piece's width 0.
    EXPECT_TRUE(pieces.source[BottomPiece].isNull());
    EXPECT_TRUE(pieces.source[BottomRightPiece].isNull());
    EXPECT_EQ(pieces.Width(BottomRightPiece), 0);
}

TEST(FramePaintPlan, EachLookPaintsItsPieces) {
    const FramePieces pieces = FramePiecesFromSettings(gametest::FrameSettings());
    const QSize client(800, 600);
    // The side pieces fill the span between their neighbouring corners. Top runs from x 10 to 800
    // - 12 = 788 at height 31, left runs from y 30 down for 600 - 30 - 16 = 554, and bottom runs
    // from x 14 for 800 - 14 - 18 = 768.
    const std::vector<PieceDraw> restored = {
        {TopLeftPiece, QRect(0, 0, W[0], H[0])},
        {TopRightPiece, QRect(800 - W[2], 0, W[2], H[2])},
        {TopPiece, QRect(W[0], 0, 800 - W[0] - W[2], H[1])},
        {LeftPiece, QRect(0, H[0], W[3], 600 - H[0] - H[5])},
        {RightPiece, QRect(800 - W[4], H[2], W[4], 600 - H[2] - H[7])},
        {BottomLeftPiece, QRect(0, 600 - H[5], W[5], H[5])},
        {BottomRightPiece, QRect(800 - W[7], 600 - H[7], W[7], H[7])},
        {BottomPiece, QRect(W[5], 600 - H[6], 800 - W[5] - W[7], H[6])},
    };
    // Maximized keeps only the top piece, stretched across the full width, and full screen paints
    // no frame.
    const struct {
        WindowLook look;
        std::vector<PieceDraw> expected;
    } cases[] = {
        {WindowLook::Restored, restored},
        {WindowLook::Maximized, {{TopPiece, QRect(0, 0, 800, H[1])}}},
        {WindowLook::FullScreen, {}},
    };
    for (const auto& c : cases) {
        const std::vector<PieceDraw> plan = FramePaintPlan(c.look, client, pieces);
        ASSERT_EQ(plan.size(), c.expected.size()) << static_cast<int>(c.look);
        for (size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].piece, c.expected[i].piece) << i;
            EXPECT_EQ(plan[i].target, c.expected[i].target) << i;
        }
    }
    // The title is painted when maximized but not in full screen.
    EXPECT_TRUE(PaintsTitle(WindowLook::Maximized));
    EXPECT_FALSE(PaintsTitle(WindowLook::FullScreen));
}

TEST(FramePaintPlan, AMissingPieceIsLeftOut) {
    settings::LauncherSettings s = gametest::FrameSettings();
    // Picture 42 does not exist, so the left piece has no source.
    s.edgeImages[LeftPiece] = 42;
    const std::vector<PieceDraw> plan =
        FramePaintPlan(WindowLook::Restored, QSize(800, 600), FramePiecesFromSettings(s));
    EXPECT_EQ(plan.size(), 7u);
    for (const PieceDraw& draw : plan) {
        EXPECT_NE(draw.piece, LeftPiece);
    }
}

TEST(FramePaintPlan, MinimizedIconIsCentred) {
    // The spare space is split in half: (160 - 32) / 2 = 64 across and (40 - 32) / 2 = 4 down.
    // With 129 and 9 spare, the odd pixel goes before the icon, giving 65 and 5.
    EXPECT_EQ(MinimizedIconPosition(QSize(160, 40), QSize(32, 32)), QPoint(64, 4));
    EXPECT_EQ(MinimizedIconPosition(QSize(161, 41), QSize(32, 32)), QPoint(65, 5));
}

settings::LauncherSettings ButtonSettings() {
    settings::LauncherSettings s = gametest::FrameSettings();
    // Appended after the eight frame pictures, so it is picture 9.
    s.gamePics.push_back({100, 40, 24, 20, 3, 3});  // picture 9: the buttons' pictures
    const int types[] = {1, 5, 6, 7, 8, 10, 11, 12, 13, 99};
    // A negative x places a button from the right edge, each one 30 pixels further left. Type 99
    // expects the plain picture role.
    int x = -30;
    for (int type : types) {
        settings::GameButtonItem item;
        item.x = x;
        item.y = 4;
        item.type = type;
        item.image = 9;
        item.color = 0x00FF00;
        item.title = "b" + std::to_string(type);
        item.url = "http://example.test/" + std::to_string(type);
        item.tips = "tip";
        s.gameButtons.push_back(item);
        x -= 30;
    }
    return s;
}

TEST(GameButtons, EveryTypeGetsItsRoleAndItsPictures) {
    // The control id is 180 plus the type. Only the two link roles keep their URL, and only type
    // 13 starts hidden and blinks.
    const std::vector<ButtonPlan> plans = PlanButtons(ButtonSettings(), QRect(0, 0, 1280, 1000));
    const struct {
        int type;
        ButtonRole role;
        bool hasUrl;
        bool hidden;
    } expected[] = {
        {1, ButtonRole::Link, true, false},          {5, ButtonRole::Close, false, false},
        {6, ButtonRole::Maximize, false, false},     {7, ButtonRole::Minimize, false, false},
        {8, ButtonRole::HideToTray, false, false},   {10, ButtonRole::Restore, false, false},
        {11, ButtonRole::Menu, false, false},        {12, ButtonRole::ReplaceableLink, true, false},
        {13, ButtonRole::RevealedLink, false, true}, {99, ButtonRole::Picture, false, false},
    };
    ASSERT_EQ(plans.size(), std::size(expected));
    for (size_t i = 0; i < plans.size(); ++i) {
        const ButtonPlan& plan = plans[i];
        SCOPED_TRACE(plan.type);
        EXPECT_EQ(plan.type, expected[i].type);
        EXPECT_EQ(plan.role, expected[i].role);
        EXPECT_EQ(plan.index, static_cast<int>(i));
        EXPECT_EQ(plan.controlId, 180 + plan.type);
        EXPECT_EQ(plan.url.empty(), !expected[i].hasUrl);
        EXPECT_EQ(plan.startsHidden, expected[i].hidden);
        EXPECT_EQ(plan.blinks, expected[i].hidden);
        // The down and over pictures are expected 23 pixels below each other, the picture height
        // 20 plus 3.
        EXPECT_EQ(plan.normalImage, QRect(100, 40, 24, 20));
        EXPECT_EQ(plan.downImage, QRect(100, 63, 24, 20));
        EXPECT_EQ(plan.overImage, QRect(100, 86, 24, 20));
        EXPECT_EQ(plan.caption, "b" + std::to_string(plan.type));
        EXPECT_EQ(plan.tips, "tip");
        EXPECT_EQ(plan.textColor, 0x00FF00);
    }
    EXPECT_EQ(plans[0].url, "http://example.test/1");
    // FindButton gives the position in the plans of a button with that type, or -1 when no plan
    // has it.
    EXPECT_EQ(FindButton(plans, 13), 8);
    EXPECT_EQ(FindButton(plans, 4), -1);
}

TEST(GameButtons, APictureNumberOutsideTheListCreatesNoButton) {
    settings::LauncherSettings s = ButtonSettings();
    s.gameButtons[0].image = 0;
    s.gameButtons[1].image = 10;  // one past the last picture
    const std::vector<ButtonPlan> plans = PlanButtons(s, QRect(0, 0, 1280, 1000));
    // Both buttons are dropped: picture 0 lies below the first picture and 10 lies past the last.
    ASSERT_EQ(plans.size(), s.gameButtons.size() - 2);
    EXPECT_EQ(plans[0].index, 2);  // the stored index still names the settings item
    EXPECT_EQ(plans[0].type, 6);
}

TEST(GameButtons, CreatedHangingFromTheWorkAreasRightEdge) {
    const std::vector<ButtonPlan> plans = PlanButtons(ButtonSettings(), QRect(50, 20, 1230, 980));
    // The x of 1280 - 30 = 1250 counts from the work area's right edge, 50 + 1230, and the y of 4
    // is offset by the work area's top of 20.
    EXPECT_EQ(plans[0].createRect, QRect(1280 - 30, 24, 24, 20));
}

TEST(ArrangeChildren, ButtonsAndPlayerFollowTheLook) {
    const settings::LauncherSettings s = ButtonSettings();
    const FramePieces pieces = FramePiecesFromSettings(s);
    const std::vector<ButtonPlan> plans = PlanButtons(s, QRect(0, 0, 1280, 1000));
    const QSize window(1000, 700);
    // Maximized buttons hang from the window's right edge, while restored and full screen also
    // subtract the right piece's width of 8, giving 962. The restored flash area sits inside the
    // frame pieces, 1000 - 6 - 8 = 986 wide and 700 - 31 - 7 = 662 high. Maximized loses only the
    // top piece, and full screen covers the whole window and is the only look that needs a
    // repaint.
    const struct {
        WindowLook look;
        int firstButtonLeft;
        QRect flash;
        bool repaint;
    } cases[] = {
        {WindowLook::Maximized, 1000 - 30, QRect(0, H[1], 1000, 700 - H[1]), false},
        {WindowLook::Restored, 1000 - 30 - W[4],
         QRect(W[3], H[1], 1000 - W[3] - W[4], 700 - H[1] - H[6]), false},
        {WindowLook::FullScreen, 1000 - 30 - W[4], QRect(0, 0, 1000, 700), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.look));
        const ChildLayout layout = ArrangeChildren(window, c.look, pieces, plans);
        ASSERT_EQ(layout.buttons.size(), plans.size());
        EXPECT_EQ(layout.buttons[0], QRect(c.firstButtonLeft, 4, 24, 20));
        // Each next button is 30 pixels further left, as in the settings.
        EXPECT_EQ(layout.buttons[1].x(), c.firstButtonLeft - 30);
        EXPECT_EQ(layout.flash, c.flash);
        EXPECT_EQ(layout.repaintFlash, c.repaint);
    }
    // The first flash area matches the restored interior of the full 1280 by 1000 work area.
    EXPECT_EQ(InitialFlashRect(QSize(1280, 1000), pieces),
              QRect(W[3], H[1], 1280 - W[3] - W[4], 1000 - H[1] - H[6]));
}

TEST(ArrangeChildren, LogoAndTitleStayWhereTheSettingsPutThem) {
    // The logo keeps the settings corner, even with a negative y, together with its own size.
    settings::LauncherSettings s;
    s.logx = 12;
    s.logy = -3;
    s.titlex = 40;
    s.titley = 8;
    s.titleWidth = 300;  // only the corner counts
    s.titleHeight = 20;
    EXPECT_EQ(LogoRect(s, QSize(90, 28)), QRect(12, -3, 90, 28));
    EXPECT_EQ(TitlePosition(s), QPoint(40, 8));
}

TEST(MinimumSize, NeverBeyondTheWorkAreaAndHeldFromTheTopLeft) {
    const struct {
        // The minimum is the setting clipped to the work area in each dimension separately, so a
        // 700 by 900 work area gives 700 by 600.
        QSize workArea;
        QSize minimum;
    } tracks[] = {
        {QSize(1280, 1000), QSize(800, 600)},
        {QSize(640, 480), QSize(640, 480)},  // a work area smaller than the setting
        {QSize(700, 900), QSize(700, 600)},
    };
    for (const auto& t : tracks) {
        EXPECT_EQ(MinimumTrackSize(QSize(800, 600), t.workArea), t.minimum);
    }
    const QSize minimum(640, 480);
    // A window smaller than the minimum grows right and down from its top-left corner, and only
    // the dimension that falls short changes.
    EXPECT_EQ(ApplyMinimumSize(QRect(100, 50, 300, 200), minimum), QRect(100, 50, 640, 480));
    EXPECT_EQ(ApplyMinimumSize(QRect(100, 50, 900, 200), minimum), QRect(100, 50, 900, 480));
    EXPECT_EQ(ApplyMinimumSize(QRect(100, 50, 900, 700), minimum), QRect(100, 50, 900, 700));
}

}  // namespace

/*
 * Checks the state machine that tracks whether the game window is restored, maximised or full
 * screen. It returns the rectangle for each change and decides which buttons and whether the logo
 * are shown. It remembers the first restored rectangle and the state that full screen left, so
 * toggling back returns exactly there.
 */
#include <gtest/gtest.h>

#include "gamelogic/GameWindowStates.h"

using namespace game;

namespace {

// Builds bare plans that fill only the type, its role and whether the button starts hidden, which
// is enough for the visibility rules.
std::vector<ButtonPlan> Buttons(std::initializer_list<int> types) {
    std::vector<ButtonPlan> plans;
    for (int type : types) {
        ButtonPlan plan;
        plan.type = type;
        plan.role = RoleOfType(type);
        plan.startsHidden = type == RevealedLinkButton;
        plans.push_back(plan);
    }
    return plans;
}

// Buttons: 0 close, 1 maximise, 2 restore, 3 revealed link.
class GameWindowStatesTest : public ::testing::Test {
protected:
    const QRect workArea{0, 0, 1280, 990};
    GameWindowStates states{workArea, QSize(800, 600), Buttons({5, 6, 10, 13})};

    std::vector<bool> Visible() const {
        std::vector<bool> visible;
        for (int i = 0; i < 4; ++i) {
            visible.push_back(states.ButtonVisible(i));
        }
        return visible;
    }
};

TEST_F(GameWindowStatesTest, MaximisedAndRestoredSwapTheirButtons) {
    // Before any change, both maximise and restore are shown and the link stays hidden.
    EXPECT_EQ(Visible(), (std::vector<bool>{true, true, true, false}));

    EXPECT_EQ(states.MaximizeToWorkArea(), workArea);
    EXPECT_EQ(states.Look(), WindowLook::Maximized);
    EXPECT_EQ(Visible(), (std::vector<bool>{true, false, true, false}));

    // The restored window is centred: (1280 - 800) / 2 = 240 and (990 - 600) / 2 = 195.
    EXPECT_EQ(states.RestoreNormal(), QRect(240, 195, 800, 600));
    EXPECT_EQ(states.Look(), WindowLook::Restored);
    EXPECT_EQ(Visible(), (std::vector<bool>{true, true, false, false}));
}

TEST_F(GameWindowStatesTest, TheFirstRestoreRectangleIsKept) {
    const QRect first = states.RestoreNormal();
    // The user moves and sizes the restored window, maximises it and goes full screen and back.
    states.MaximizeToWorkArea();
    states.EnterFullScreen(workArea, workArea, QSize(1280, 1024));
    states.LeaveFullScreen();
    // Later maximising and full-screen round trips leave the remembered restore rectangle where it
    // was.
    EXPECT_EQ(states.RestoreNormal(), first);
}

TEST(GameWindowStates, AWorkAreaSmallerThanTheGameRestoresAtTheOrigin) {
    GameWindowStates states(QRect(0, 0, 640, 480), QSize(800, 600), {});
    // Centring would give -80 and -60, so the window is placed at the origin instead.
    EXPECT_EQ(states.RestoreNormal(), QRect(0, 0, 800, 600));
}

TEST(GameWindowStates, OnlyTheFirstButtonOfATypeSwaps) {
    GameWindowStates states(QRect(0, 0, 1280, 990), QSize(800, 600), Buttons({6, 6}));
    states.MaximizeToWorkArea();
    // The second maximise button stays visible.
    EXPECT_FALSE(states.ButtonVisible(0));
    EXPECT_TRUE(states.ButtonVisible(1));
}

TEST_F(GameWindowStatesTest, FullScreenCoversTheScreenAndReturnsToTheStateItLeft) {
    const QSize screen(1280, 1024);
    for (bool maximized : {true, false}) {
        SCOPED_TRACE(maximized);
        // Each pass starts from one state and must come back to exactly that rectangle and look.
        const QRect before = maximized ? states.MaximizeToWorkArea() : states.RestoreNormal();
        // A frameless window: the client area is the window.
        EXPECT_EQ(states.ToggleFullScreen(before, before, screen), QRect(QPoint(0, 0), screen));
        EXPECT_EQ(states.Look(), WindowLook::FullScreen);
        EXPECT_TRUE(states.FullScreen());
        // Maximized still reports the state beneath full screen.
        EXPECT_EQ(states.Maximized(), maximized);
        EXPECT_EQ(Visible(), (std::vector<bool>(4, false)));
        EXPECT_FALSE(states.LogoVisible());

        // Leaving ignores the rectangles passed in and gives back the one saved on entry.
        EXPECT_EQ(states.ToggleFullScreen(QRect(), QRect(), screen), before);
        EXPECT_FALSE(states.FullScreen());
        EXPECT_TRUE(states.LogoVisible());
        // Leaving full screen shows the type-13 link the movie never revealed.
        EXPECT_EQ(Visible(), (std::vector<bool>{true, !maximized, maximized, true}));
    }
}

TEST_F(GameWindowStatesTest, FullScreenGrowsTheClientAreaOverTheScreen) {
    // A window with a 4-pixel frame and a 20-pixel caption around its client area.
    const QRect window(100, 100, 808, 624);
    const QRect client(104, 120, 800, 600);
    // The client area is grown to the screen and the frame is added outside it. The frame is 4 on
    // the left, 20 on top, 908 - 904 = 4 on the right and 724 - 720 = 4 at the bottom. So the
    // window runs from (-4, -20) to 1279 + 4 = 1283 and 1023 + 4 = 1027.
    EXPECT_EQ(states.EnterFullScreen(window, client, QSize(1280, 1024)),
              QRect(QPoint(-4, -20), QPoint(1283, 1027)));
}

TEST_F(GameWindowStatesTest, TheMovieRevealsTheLinkButton) {
    states.MaximizeToWorkArea();
    // Revealing works while maximised and reports false when no link button exists.
    EXPECT_TRUE(states.RevealLinkButton());
    EXPECT_TRUE(states.ButtonVisible(3));
    GameWindowStates none(workArea, QSize(800, 600), Buttons({5}));
    EXPECT_FALSE(none.RevealLinkButton());
}

}  // namespace

/*
 * Tests how InputFilter turns key and mouse events into a verdict (Default, ToTarget or Consumed)
 * plus an action with movie event values, and how StripDrag turns mouse moves into window moves.
 * The fixture's filter reads its clock from the member now, so tests move time by assigning it.
 * The filter keeps state between calls (whether movie keys are enabled, and the last sent press),
 * so the order of calls inside a test matters.
 */
#include <gtest/gtest.h>

#include "gamelogic/InputFilter.h"

using namespace game;

namespace {

class InputFilterTest : public ::testing::Test {
protected:
    // Filter time in milliseconds; the repeat test adds its offsets to 10000.
    uint64_t now = 10000;
    InputFilter filter{[this] { return now; }};
    // Top is 50, so the double-click rows are measured from 50.
    QRect window{100, 50, 800, 600};
    static constexpr int Strip = 31;

    InputDecision Key(InputEvent::Kind kind, int key, bool fullScreen = false) {
        return filter.Filter({kind, key, {}}, true, fullScreen, window, Strip);
    }
    InputDecision Mouse(InputEvent::Kind kind, QPoint point, bool maximized, bool fullScreen) {
        return filter.Filter({kind, 0, point}, maximized, fullScreen, window, Strip);
    }
    // Function keys reach the movie as event 6 with the key's zero-based index as text: F1 is "0",
    // F12 is "11".
    void ExpectMovieKey(const InputDecision& decision, const char* index) {
        EXPECT_EQ(decision.verdict, InputDecision::Consumed);
        EXPECT_EQ(decision.action, InputDecision::SendMovieEvent);
        EXPECT_EQ(decision.movieEvent, 6);
        EXPECT_EQ(decision.movieValues, index);
    }
};

// Return, Enter and Escape go to the target with no action, while an ordinary key such as A stays
// at Default.
TEST_F(InputFilterTest, EnterAndEscapeNeverReachTheDialog) {
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        const InputDecision decision = Key(InputEvent::KeyDown, key);
        EXPECT_EQ(decision.verdict, InputDecision::ToTarget) << key;
        EXPECT_EQ(decision.action, InputDecision::None) << key;
    }
    EXPECT_EQ(Key(InputEvent::KeyDown, Qt::Key_A).verdict, InputDecision::Default);
}

// The second pass runs after EnableMovieKeys, so F8 is checked on both sides of it, in and out of
// full screen.
TEST_F(InputFilterTest, F8TogglesFullScreenBeforeTheMovieAskedForKeys) {
    for (bool enabled : {false, true}) {
        if (enabled) {
            filter.EnableMovieKeys();
        }
        for (bool fullScreen : {false, true}) {
            const InputDecision decision = Key(InputEvent::KeyDown, Qt::Key_F8, fullScreen);
            EXPECT_EQ(decision.verdict, InputDecision::Consumed);
            EXPECT_EQ(decision.action, InputDecision::ToggleFullScreen);
        }
    }
}

TEST_F(InputFilterTest, FunctionKeysReachTheMovieOnlyAfterCommand3) {
    const InputDecision before = Key(InputEvent::KeyDown, Qt::Key_F1);
    EXPECT_EQ(before.verdict, InputDecision::ToTarget);
    EXPECT_EQ(before.action, InputDecision::None);

    filter.EnableMovieKeys();
    ExpectMovieKey(Key(InputEvent::KeyDown, Qt::Key_F1), "0");
    now += 500;
    ExpectMovieKey(Key(InputEvent::KeyDown, Qt::Key_F12), "11");
    // F13 is past the twelve function keys, so it gets no action.
    EXPECT_EQ(Key(InputEvent::KeyDown, Qt::Key_F13).action, InputDecision::None);
}

// F2 sent at 10000 is held back 1, 100 and exactly 200 ms later, then sent again at 10201, so a
// repeat passes only once more than 200 ms have gone by.
TEST_F(InputFilterTest, AHeldFunctionKeyRepeatsAtMostEvery200Ms) {
    filter.EnableMovieKeys();
    ExpectMovieKey(Key(InputEvent::KeyDown, Qt::Key_F2), "1");
    for (uint64_t later : {1, 100, 200}) {
        now = 10000 + later;
        const InputDecision repeat = Key(InputEvent::KeyDown, Qt::Key_F2);
        EXPECT_EQ(repeat.verdict, InputDecision::Default) << later;
        EXPECT_EQ(repeat.action, InputDecision::None) << later;
    }
    now = 10201;
    ExpectMovieKey(Key(InputEvent::KeyDown, Qt::Key_F2), "1");
    // Any key release lets the next press through at once.
    now += 10;
    // A Shift release at 10211 is itself left at Default, yet it lets F2 through only 10 ms after
    // the last sent press.
    EXPECT_EQ(Key(InputEvent::KeyUp, Qt::Key_Shift).verdict, InputDecision::Default);
    ExpectMovieKey(Key(InputEvent::KeyDown, Qt::Key_F2), "1");
}

// Down is event 2 and up is event 3, valued "x,y" in screen coordinates; a negative x still sends,
// a negative y gives no action with event 0 and empty values, and both are consumed either way.
TEST_F(InputFilterTest, RightButtonGoesToTheMovieWithItsScreenPoint) {
    const struct {
        InputEvent::Kind kind;
        QPoint point;
        bool sent;
        int event;
        const char* values;
    } cases[] = {
        {InputEvent::RightButtonDown, {300, 200}, true, 2, "300,200"},
        {InputEvent::RightButtonUp, {300, 200}, true, 3, "300,200"},
        {InputEvent::RightButtonDown, {-1280, 0}, true, 2, "-1280,0"},  // a screen on the left
        {InputEvent::RightButtonDown, {300, -1}, false, 0, ""},         // a screen above
        {InputEvent::RightButtonUp, {300, -600}, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        for (bool fullScreen : {false, true}) {
            const InputDecision decision = Mouse(c.kind, c.point, true, fullScreen);
            // Never delivered to the player, sent or not.
            EXPECT_EQ(decision.verdict, InputDecision::Consumed);
            EXPECT_EQ(decision.action,
                      c.sent ? InputDecision::SendMovieEvent : InputDecision::None);
            EXPECT_EQ(decision.movieEvent, c.event);
            EXPECT_EQ(decision.movieValues, c.values);
        }
    }
}

// With the window top at 50 and Strip 31, only rows 51 to 80 count. A maximised window restores, a
// normal one maximises to the work area, and full screen gives nothing; only a chosen action
// consumes the click.
TEST_F(InputFilterTest, DoubleClickOnTheStripTogglesMaximised) {
    const struct {
        int y;
        bool maximized;
        bool fullScreen;
        InputDecision::Action action;
    } cases[] = {
        {60, true, false, InputDecision::RestoreNormal},
        {60, false, false, InputDecision::MaximizeToWorkArea},
        {51, false, false, InputDecision::MaximizeToWorkArea},
        {80, true, false, InputDecision::RestoreNormal},
        {50, true, false, InputDecision::None},  // the strip lies strictly inside
        {81, true, false, InputDecision::None},
        {60, true, true, InputDecision::None},  // full screen ignores it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        const InputDecision decision =
            Mouse(InputEvent::LeftDoubleClick, {400, c.y}, c.maximized, c.fullScreen);
        EXPECT_EQ(decision.action, c.action);
        EXPECT_EQ(decision.verdict, c.action == InputDecision::None ? InputDecision::Default
                                                                    : InputDecision::Consumed);
    }
}

// The first move at (200,10) with the first flag false only sets the grab point. With both flags
// true, (205,12) yields (5,2), and the grab point stays at (200,10) because the window follows the
// cursor.
TEST(StripDrag, MovesTheWindowByTheDistanceFromTheGrabPoint) {
    StripDrag drag;
    const int strip = 31;
    EXPECT_TRUE(drag.OnMouseMove(false, true, {200, 10}, strip).isNull());  // hovering
    EXPECT_EQ(drag.OnMouseMove(true, true, {205, 12}, strip), QPoint(5, 2));
    // The window moved, so the cursor is back near the grab point.
    EXPECT_EQ(drag.OnMouseMove(true, true, {198, 10}, strip), QPoint(-2, 0));
    EXPECT_TRUE(drag.OnMouseMove(true, true, {200, 10}, strip).isNull());
    // Below the strip, not draggable (maximised, full screen) or with other buttons: no move, and
    // the grab point follows the cursor.
    EXPECT_TRUE(drag.OnMouseMove(true, true, {220, 31}, strip).isNull());
    // The move at y 31 left the grab point at (220,31), so (230,20) yields (10,-11).
    EXPECT_EQ(drag.OnMouseMove(true, true, {230, 20}, strip), QPoint(10, -11));
    EXPECT_TRUE(drag.OnMouseMove(true, false, {240, 20}, strip).isNull());
    EXPECT_TRUE(drag.OnMouseMove(false, true, {250, 20}, strip).isNull());
    // The grab point last followed to (250,20), so one pixel right yields (1,0).
    EXPECT_EQ(drag.OnMouseMove(true, true, {251, 20}, strip), QPoint(1, 0));
}

}  // namespace

/*
 * Checks the caption and the decision of the close confirmation prompt, and how the game title
 * combines its name, a replaceable suffix and the version.
 */
#include <gtest/gtest.h>

#include "gamelogic/ClosePrompt.h"
#include "gamelogic/GameIds.h"
#include "gamelogic/GameTitle.h"

using namespace game;

namespace {

TEST(ClosePrompt, CaptionIsTheDisplayNameElseTheExecutablesName) {
    // An empty display name falls back to the executable's file name without its extension, and
    // any spaces in the name are kept.
    EXPECT_EQ(ClosePromptCaption("神话", "/opt/game/Launcher"), "神话");
    EXPECT_EQ(ClosePromptCaption("", "/opt/game/MyGame.bin"), "MyGame");
    EXPECT_EQ(ClosePromptCaption("", "/home/p/games/My Game"), "My Game");
    EXPECT_EQ(ClosePromptFlags, 0x3101u);
}

TEST(ClosePrompt, OnlyOkClosesAndOnlyTheWindowsOwnCloseStopsTheMovie) {
    // Only confirming relaunches and ends the dialog. The movie stops only when the window's own
    // close was confirmed while a movie is playing.
    const struct {
        bool ok;
        CloseOrigin origin;
        bool playing;
        bool stop;
        bool closes;
    } cases[] = {
        {false, CloseOrigin::Window, true, false, false},
        {false, CloseOrigin::Menu, true, false, false},
        {true, CloseOrigin::Window, true, true, true},
        {true, CloseOrigin::Window, false, false, true},
        {true, CloseOrigin::Menu, true, false, true},
    };
    for (const auto& c : cases) {
        const CloseSteps steps = DecideClose(c.ok, c.origin, c.playing);
        EXPECT_EQ(steps.stopMovie, c.stop);
        EXPECT_EQ(steps.relaunch, c.closes);
        EXPECT_EQ(steps.endDialog, c.closes);
    }
}

TEST(GameTitle, SuffixReplacesTheLastOneAndLeavesTheWindowText) {
    GameTitle title("神话世界", "2.3");
    EXPECT_EQ(title.Text(), "神话世界");
    EXPECT_EQ(title.WindowText(), "神话世界 V2.3");
    // Each suffix replaces the previous one after a dash. An empty suffix still leaves the dash,
    // and the window text keeps only the name and version.
    title.SetTitleSuffix("S12 <龙>");
    EXPECT_EQ(title.Text(), "神话世界-S12 <龙>");
    title.SetTitleSuffix("S3");
    EXPECT_EQ(title.Text(), "神话世界-S3");
    title.SetTitleSuffix("");
    EXPECT_EQ(title.Text(), "神话世界-");
    EXPECT_EQ(title.WindowText(), "神话世界 V2.3");
}

}  // namespace

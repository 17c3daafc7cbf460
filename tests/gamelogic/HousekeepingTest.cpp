/*
 * Checks the tray tooltip text, how the window toggles between shown, hidden in the tray and
 * minimised, when the window may flash, and relaunching the executable. WindowHiding returns the
 * step to take for each event, so its answers depend on the calls made before.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "GameTestSupport.h"
#include "gamelogic/Relaunch.h"
#include "gamelogic/TrayIcon.h"
#include "testing/LogRecorder.h"

using namespace game;
using Step = WindowHiding::Step;

namespace {

std::string Repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

TEST(TrayToolTip, CutTo127Characters) {
    // The cut counts characters after conversion to wide text, so 130 three-byte UTF-8 characters
    // still give 127.
    const struct {
        std::string title;
        std::wstring expected;
    } cases[] = {
        {"", L""},
        {"神话", L"神话"},
        {Repeat("a", 127), std::wstring(127, L'a')},
        {Repeat("a", 128), std::wstring(127, L'a')},
        {Repeat("龙", 130), std::wstring(127, L'龙')},  // characters, not bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrayToolTip(c.title), c.expected) << c.title.size();
    }
}

TEST(WindowHiding, TheIconTheHotKeyAndTheButtonToggleTheWindow) {
    // With a notification area, the hide button, a tray click and the hot key all alternate
    // between hiding to the tray and showing. OnRestored clears the hidden flag.
    WindowHiding hiding(true);
    EXPECT_EQ(hiding.OnHideButton(), Step::HideToTray);
    EXPECT_TRUE(hiding.HiddenInTray());
    EXPECT_EQ(hiding.OnTrayClick(), Step::Show);
    EXPECT_EQ(hiding.OnTrayClick(), Step::HideToTray);
    EXPECT_EQ(hiding.OnHotKey(), Step::Show);
    EXPECT_EQ(hiding.OnHotKey(), Step::HideToTray);
    hiding.OnRestored();
    EXPECT_FALSE(hiding.HiddenInTray());
}

TEST(WindowHiding, WithoutANotificationAreaTheWindowIsMinimisedAndCanComeBack) {
    testsupport::LogRecorder log;
    WindowHiding hiding(false);
    // Without a notification area, hiding falls back to minimising and the fallback is logged.
    EXPECT_EQ(hiding.OnHideButton(), Step::Minimize);
    EXPECT_TRUE(log.Contains(L"no notification area"));
    EXPECT_EQ(hiding.OnHotKey(), Step::Show);
    EXPECT_EQ(hiding.OnHotKey(), Step::Minimize);
    hiding.OnRestored();  // brought back from the taskbar
    // After the user restores the window, the next hot key minimises again instead of showing.
    EXPECT_EQ(hiding.OnHotKey(), Step::Minimize);
}

TEST(WindowHiding, OnlyAWindowMinimisedByItsButtonFlashes) {
    WindowHiding hiding(true);
    // A flash request is granted only after the minimise button. OnRestored stops the flashing and
    // returns true only when the window was flashing.
    EXPECT_FALSE(hiding.OnFlashRequest());  // minimised from the taskbar, or not at all
    hiding.OnMinimizeButton();
    EXPECT_TRUE(hiding.OnFlashRequest());
    EXPECT_TRUE(hiding.Flashing());
    EXPECT_TRUE(hiding.OnRestored());
    EXPECT_FALSE(hiding.Flashing());
    EXPECT_FALSE(hiding.OnFlashRequest());
    EXPECT_FALSE(hiding.OnRestored());
}

TEST(Relaunch, StartsTheExecutableItselfWithoutArguments) {
    gametest::TempFolder folder;
    // The name holds a space and a shell separator, so running it through a shell would start a
    // second command and create the injected file.
    const std::string program = folder / "My Game; touch injected";
    const std::string marker = folder / "started";
    // The script writes its argument count and its own path to the marker.
    gametest::WriteText(program, "#!/bin/sh\necho \"$#:$0\" > '" + marker + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);

    ASSERT_TRUE(Relaunch(program));
    // The relaunched process runs on its own, so the test polls up to 500 times 10 ms, about five
    // seconds.
    for (int i = 0; i < 500 && gametest::ReadText(marker).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Zero arguments and the exact path show the file was started directly.
    EXPECT_EQ(gametest::ReadText(marker), "0:" + program + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "injected"));
}

TEST(Relaunch, AMissingExecutableIsReported) {
    testsupport::LogRecorder log;
    EXPECT_FALSE(Relaunch("/nonexistent/Launcher"));
    EXPECT_FALSE(Relaunch(""));
    // Each failed attempt, for the missing path and for the empty one, logs one message mentioning
    // relaunch.
    EXPECT_EQ(log.Count(L"relaunch"), 2);
}

}  // namespace

/*
 * Tests DispatchClientCommand against RecordingWindow, an IGameCommandTarget implementation that
 * logs each call as one text line. The first value is the command number, later values are its
 * arguments, and the count argument limits how many values the dispatcher may use. The tests check
 * the sequence of calls each command produces, including that commands missing an argument,
 * unknown numbers and non-numeric text produce no calls. They also check that the window's state
 * decides between alternative branches.
 */
#include <gtest/gtest.h>

#include "bridge/ClientCommands.h"

using game::DispatchClientCommand;
using Values = std::vector<std::string>;

namespace {

// Records what the commands ask of the game window, one line per call.
class RecordingWindow : public game::IGameCommandTarget {
public:
    void EndDialog() override { calls.push_back("end"); }
    void Relaunch() override { calls.push_back("relaunch"); }
    void EnableMovieKeys() override { calls.push_back("keys"); }
    // The return value tells the dispatcher whether the link was set; command 8 shows the button
    // only when it was.
    bool SetButtonLink(int id, const std::string& url) override {
        calls.push_back("link " + std::to_string(id) + " " + url);
        return hasButtons;
    }
    void ShowButton(int id) override { calls.push_back("show " + std::to_string(id)); }
    void SetTitleSuffix(const std::string& text) override { calls.push_back("title " + text); }
    void SendClientInfo() override { calls.push_back("info"); }
    bool IsMinimizedByButton() const override { return minimizedByButton; }
    void StartTaskbarFlash() override { calls.push_back("flash"); }
    bool IsFullScreen() const override { return fullScreen; }
    void EnterFullScreen() override { calls.push_back("enter"); }
    void LeaveFullScreen() override { calls.push_back("leave"); }

    bool hasButtons = true;
    bool minimizedByButton = true;
    bool fullScreen = false;
    std::vector<std::string> calls;
};

// The window is taken by value, so each table case starts from a fresh copy with the default
// state.
Values Dispatch(const Values& values, RecordingWindow window = {}) {
    DispatchClientCommand(window, static_cast<int>(values.size()), values);
    return window.calls;
}

}  // namespace

TEST(ClientCommands, Table) {
    // The expectations include the following. Commands 4 and 8 set the links of buttons 12 and 13.
    // Command 2 relaunches before ending. Command 10 picks an action from its second value. " 7x"
    // is read as 7, with the trailing text and extra values ignored.
    const std::pair<Values, Values> cases[] = {
        {{"1"}, {"end"}},
        {{"2"}, {"relaunch", "end"}},
        {{"3"}, {"keys"}},
        {{"4", "http://a/"}, {"link 12 http://a/"}},
        {{"4"}, {}},
        {{"5", "text"}, {}},
        {{"6", "server 1"}, {"title server 1"}},
        {{"6"}, {}},
        {{"7"}, {"info"}},
        {{"8", "http://b/"}, {"link 13 http://b/", "show 13"}},
        {{"8"}, {}},
        {{"9"}, {"flash"}},
        {{"10", "1"}, {"relaunch", "end"}},
        {{"10", "2"}, {}},
        {{"10", "3"}, {"end"}},
        {{"10", "4"}, {}},
        {{"10", "5"}, {"enter"}},
        {{"10", "6"}, {}},
        {{"10"}, {}},
        {{" 7x", "ignored"}, {"info"}},
        {{"0"}, {}},
        {{"11"}, {}},
        {{"-1"}, {}},
        {{"abc"}, {}},
    };
    for (const auto& [values, calls] : cases) {
        EXPECT_EQ(Dispatch(values), calls) << values[0];
    }
}

// Each case changes one state flag. A failed link means no show. A window not minimized by its
// button means no flash. Full screen turns 10/4 into leave and 10/5 into nothing.
TEST(ClientCommands, WindowStateDecides) {
    RecordingWindow noButtons;
    noButtons.hasButtons = false;
    EXPECT_EQ(Dispatch({"8", "http://b/"}, noButtons), Values{"link 13 http://b/"});

    RecordingWindow minimizedFromTaskbar;
    minimizedFromTaskbar.minimizedByButton = false;
    EXPECT_EQ(Dispatch({"9"}, minimizedFromTaskbar), Values{});

    RecordingWindow fullScreen;
    fullScreen.fullScreen = true;
    EXPECT_EQ(Dispatch({"10", "4"}, fullScreen), Values{"leave"});
    EXPECT_EQ(Dispatch({"10", "5"}, fullScreen), Values{});
}

// A count of 1 hides "suffix" even though it is present, so command 6 does nothing. A count of 0
// stops even command 1, which needs no argument.
TEST(ClientCommands, CountLimitsTheArguments) {
    RecordingWindow window;
    DispatchClientCommand(window, 1, {"6", "suffix"});
    DispatchClientCommand(window, 0, {"1"});
    EXPECT_EQ(window.calls, Values{});
    DispatchClientCommand(window, 2, {"6", "first"});
    DispatchClientCommand(window, 2, {"6", "second"});
    EXPECT_EQ(window.calls, (Values{"title first", "title second"}));
}

/*
 * Maps a movie command number to an action on the game window. DispatchClientCommand reads
 * values[0], checks that it lies in 1..10 and calls the matching entry of a fixed table, passing
 * the remaining values as arguments. Each handler acts only through IGameCommandTarget, and the
 * handlers that take a link or a title ignore the call when no argument came.
 */
#include "bridge/ClientCommands.h"

#include <algorithm>
#include <array>

#include "bridge/FlashRequest.h"

namespace game {

namespace {

struct CommandCall {
    IGameCommandTarget& target;
    // Arguments after the command number; empty text when not sent.
    const std::vector<std::string>& arguments;
};

using Command = void (*)(const CommandCall&);

void EndDialog(const CommandCall& call) {
    call.target.EndDialog();
}

void RelaunchAndEnd(const CommandCall& call) {
    call.target.Relaunch();
    call.target.EndDialog();
}

void EnableMovieKeys(const CommandCall& call) {
    call.target.EnableMovieKeys();
}

void SetLink(const CommandCall& call) {
    if (!call.arguments.empty()) {
        call.target.SetButtonLink(MovieLinkButtonId, call.arguments[0]);
    }
}

// Command 5 is accepted and does nothing.
void Accept(const CommandCall&) {}

void SetTitleSuffix(const CommandCall& call) {
    if (!call.arguments.empty()) {
        call.target.SetTitleSuffix(call.arguments[0]);
    }
}

void SendClientInfo(const CommandCall& call) {
    call.target.SendClientInfo();
}

// The button is shown only when the link could be set, that is, when the button exists.
void SetLinkAndShow(const CommandCall& call) {
    if (!call.arguments.empty() &&
        call.target.SetButtonLink(MovieShownLinkButtonId, call.arguments[0])) {
        call.target.ShowButton(MovieShownLinkButtonId);
    }
}

void FlashTaskbar(const CommandCall& call) {
    if (call.target.IsMinimizedByButton()) {
        call.target.StartTaskbarFlash();
    }
}

void WindowAction(const CommandCall& call) {
    if (call.arguments.empty()) {
        return;
    }
    // Action 1 relaunches and ends, 3 ends, 4 leaves full screen and 5 enters it, each only from
    // the other state; 2 and every other number do nothing.
    switch (ReadCommandNumber(call.arguments[0])) {
        case 1:
            RelaunchAndEnd(call);
            break;
        case 3:
            call.target.EndDialog();
            break;
        case 4:
            if (call.target.IsFullScreen()) {
                call.target.LeaveFullScreen();
            }
            break;
        case 5:
            if (!call.target.IsFullScreen()) {
                call.target.EnterFullScreen();
            }
            break;
        default:
            break;
    }
}

// Commands 1 to 10, in order.
constexpr std::array<Command, 10> Commands = {
    EndDialog,      RelaunchAndEnd, EnableMovieKeys, SetLink,      Accept,
    SetTitleSuffix, SendClientInfo, SetLinkAndShow,  FlashTaskbar, WindowAction,
};

}  // namespace

void DispatchClientCommand(IGameCommandTarget& target, int count,
                           const std::vector<std::string>& values) {
    // A negative count reads as zero and a count past values.size() is capped; e.g. count 3 with
    // five values uses values[0..2], which gives two arguments.
    const size_t used = std::min(static_cast<size_t>(std::max(count, 0)), values.size());
    if (used == 0) {
        return;
    }
    const int command = ReadCommandNumber(values[0]);
    if (command < 1 || command > static_cast<int>(Commands.size())) {
        return;
    }
    const std::vector<std::string> arguments(values.begin() + 1, values.begin() + used);
    Commands[command - 1](CommandCall{target, arguments});
}

}  // namespace game

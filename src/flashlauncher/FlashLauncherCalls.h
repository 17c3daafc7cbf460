#pragma once

#include <QString>
#include <cstddef>

namespace launcher {

// What a call of the launcher movie asks the Flash launcher to do.
enum class FlashLauncherAction { None, OpenLink, Quit, Minimise, End };

struct FlashLauncherCall {
    FlashLauncherAction action = FlashLauncherAction::None;
    std::size_t linkIndex = 0;  // OpenLink: position in the link list, from 0
};

// Longest function name taken from a call request; a longer one is cut.
constexpr int FlashCallNameMaxChars = 64;

// The function name of an external-interface request: the text between its first two double
// quotes, cut to FlashCallNameMaxChars; empty when there is no such pair.
QString FlashCallName(const QString& request);

// The launcher's reading of a called name: "!n" opens link n (1 to linkCount), "quit", "minimal"
// and "end" by their exact names; anything else, "!0" and "!x" included, does nothing.
FlashLauncherCall ParseFlashLauncherCall(const QString& name, std::size_t linkCount);

// The command channel can only quit.
bool IsFlashQuitCommand(const QString& command);

}  // namespace launcher

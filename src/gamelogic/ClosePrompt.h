#pragma once

#include <string>

namespace game {

// Caption of the close question: the display name, else the executable's name without folder and
// extension.
std::string ClosePromptCaption(const std::string& initname, const std::string& executablePath);

// Where the close prompt was asked from: the window's own close (button, Alt+F4, the taskbar,
// the tray menu) stops the movie first; the menu item does not.
enum class CloseOrigin { Window, Menu };

struct CloseSteps {
    bool stopMovie = false;
    bool relaunch = false;
    bool endDialog = false;
};

// What follows the answer. Anything but OK leaves everything as it was.
CloseSteps DecideClose(bool answeredOk, CloseOrigin origin, bool moviePlaying);

}  // namespace game

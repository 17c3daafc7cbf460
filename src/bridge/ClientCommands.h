#pragma once

#include <string>
#include <vector>

namespace game {

// What the movie's commands do to the game window; the game window implements it.
class IGameCommandTarget {
public:
    virtual ~IGameCommandTarget() = default;
    // Ends the game window with OK, without prompt and without relaunch.
    virtual void EndDialog() = 0;
    virtual void Relaunch() = 0;
    // From now on function keys go to the movie.
    virtual void EnableMovieKeys() = 0;
    // Gives the button with this id the link; false when there is no such button.
    virtual bool SetButtonLink(int buttonId, const std::string& url) = 0;
    virtual void ShowButton(int buttonId) = 0;
    virtual void SetTitleSuffix(const std::string& text) = 0;
    virtual void SendClientInfo() = 0;
    // True when the window was minimised with its own minimise button.
    virtual bool IsMinimizedByButton() const = 0;
    // Flashes the taskbar button until the window is restored.
    virtual void StartTaskbarFlash() = 0;
    virtual bool IsFullScreen() const = 0;
    virtual void EnterFullScreen() = 0;
    virtual void LeaveFullScreen() = 0;
};

// Buttons the movie may give a link.
inline constexpr int MovieLinkButtonId = 12;
inline constexpr int MovieShownLinkButtonId = 13;

// Runs the command of values[0] with the arguments that follow it. count includes the command
// value and never exceeds values.size().
void DispatchClientCommand(IGameCommandTarget& target, int count,
                           const std::vector<std::string>& values);

}  // namespace game

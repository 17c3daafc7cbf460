#pragma once

#include <string>

#include "settings/LauncherSettings.h"

namespace game {

// The notification icon's tooltip holds at most this many characters.
constexpr size_t TrayToolTipMaxChars = 127;

// The tooltip: the notityTitle setting cut to its first 127 characters.
std::wstring TrayToolTip(const std::string& notityTitle);

// How the game window hides and comes back: the minimise button, the hide-to-tray button, the
// Home hot key, the notification icon and the taskbar flash the movie may ask for.
class WindowHiding {
public:
    enum class Step { Nothing, HideToTray, Minimize, Show };

    // Where the desktop has no notification area, hiding would leave the player no way back: the
    // window is minimised instead (and says so in the log).
    explicit WindowHiding(bool notificationAreaAvailable);

    // The hide-to-tray button.
    Step OnHideButton();
    // The Home hot key: back when hidden, else hidden.
    Step OnHotKey();
    // A left click or double click on the notification icon toggles the window.
    Step OnTrayClick();

    // The minimise button: only a window minimised this way may flash its taskbar button.
    void OnMinimizeButton() { m_minimizedByButton = true; }
    // The movie asks for the taskbar flash; true when the flash timer starts.
    bool OnFlashRequest();
    // The user restored the window (taskbar, window menu): nothing is hidden any more, and the
    // flash stops. True when a flash was running.
    bool OnRestored();

    bool HiddenInTray() const { return m_hiddenInTray; }
    bool Flashing() const { return m_flashing; }
    bool NotificationAreaAvailable() const { return m_notificationArea; }

private:
    Step Hide();

    bool m_notificationArea;
    bool m_hiddenInTray = false;
    bool m_minimizedByButton = false;
    bool m_flashing = false;
};

}  // namespace game

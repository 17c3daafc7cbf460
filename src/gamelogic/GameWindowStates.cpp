/*
 * Keeps the game window's maximised, restored and full-screen state, with per-button and logo
 * visibility, and turns each switch into the rectangle the window must take. The two button
 * vectors run parallel to the plan list, index for index. m_maximized survives full screen, so
 * leaving it returns to the earlier state.
 */
#include "gamelogic/GameWindowStates.h"

#include <algorithm>

namespace game {

GameWindowStates::GameWindowStates(QRect workArea, QSize minGameSize,
                                   const std::vector<ButtonPlan>& buttons)
    : m_workArea(workArea), m_minGameSize(minGameSize) {
    for (const ButtonPlan& button : buttons) {
        m_buttonTypes.push_back(button.type);
        m_buttonVisible.push_back(!button.startsHidden);
    }
}

QRect GameWindowStates::MaximizeToWorkArea() {
    m_maximized = true;
    SetFirstButtonVisible(RestoreButton, true);
    SetFirstButtonVisible(MaximizeButton, false);
    return m_workArea;
}

QRect GameWindowStates::RestoreNormal() {
    m_maximized = false;
    if (!m_restoreRectValid) {
        // Example: a 1920x1040 work area and a 1000x700 minimum give left 460 and top 170. A
        // minimum larger than the work area is clamped to 0.
        const int left = std::max(0, (m_workArea.width() - m_minGameSize.width()) / 2);
        const int top = std::max(0, (m_workArea.height() - m_minGameSize.height()) / 2);
        m_restoreRect = QRect(QPoint(left, top), m_minGameSize);
        m_restoreRectValid = true;
    }
    SetFirstButtonVisible(RestoreButton, false);
    SetFirstButtonVisible(MaximizeButton, true);
    return m_restoreRect;
}

QRect GameWindowStates::EnterFullScreen(QRect window, QRect client, QSize screen) {
    // Example: window (100,50,1000,730), client (104,80,992,696) and a 1920x1080 screen give left
    // -4, top -30, right 1924 and bottom 1084. That rectangle puts the client at exactly the
    // screen's size.
    const int left = window.x() - client.x();
    const int top = window.y() - client.y();
    const int right = window.x() + window.width() + screen.width() - (client.x() + client.width());
    const int bottom =
        window.y() + window.height() + screen.height() - (client.y() + client.height());
    std::fill(m_buttonVisible.begin(), m_buttonVisible.end(), false);
    m_logoVisible = false;
    m_fullScreen = true;
    return QRect(left, top, right - left, bottom - top);
}

QRect GameWindowStates::LeaveFullScreen() {
    std::fill(m_buttonVisible.begin(), m_buttonVisible.end(), true);
    m_logoVisible = true;
    m_fullScreen = false;
    // These calls run after the blanket show, so they hide the maximise or restore button again as
    // the state needs.
    return m_maximized ? MaximizeToWorkArea() : RestoreNormal();
}

QRect GameWindowStates::ToggleFullScreen(QRect window, QRect client, QSize screen) {
    return m_fullScreen ? LeaveFullScreen() : EnterFullScreen(window, client, screen);
}

bool GameWindowStates::RevealLinkButton() {
    const auto found = std::find(m_buttonTypes.begin(), m_buttonTypes.end(), RevealedLinkButton);
    if (found == m_buttonTypes.end()) {
        return false;
    }
    m_buttonVisible[found - m_buttonTypes.begin()] = true;
    return true;
}

WindowLook GameWindowStates::Look() const {
    // Full screen wins over m_maximized, which stays set underneath it.
    if (m_fullScreen) {
        return WindowLook::FullScreen;
    }
    return m_maximized ? WindowLook::Maximized : WindowLook::Restored;
}

void GameWindowStates::SetFirstButtonVisible(int type, bool visible) {
    const auto found = std::find(m_buttonTypes.begin(), m_buttonTypes.end(), type);
    if (found != m_buttonTypes.end()) {
        m_buttonVisible[found - m_buttonTypes.begin()] = visible;
    }
}

}  // namespace game

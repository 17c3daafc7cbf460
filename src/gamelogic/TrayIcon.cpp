/*
 * Builds the notification icon's tooltip and keeps the hide-and-show state of the game window.
 * Each user action becomes a Step that the window carries out, and flashing is allowed only after
 * the minimise button.
 */
#include "gamelogic/TrayIcon.h"

#include "settings/ToWide.h"
#include "support/Log.h"

namespace game {

std::wstring TrayToolTip(const std::string& notityTitle) {
    std::wstring tip = settings::ToWide(notityTitle);
    // The cut counts wide characters, so a 200-character setting keeps its first 127.
    if (tip.size() > TrayToolTipMaxChars) {
        tip.resize(TrayToolTipMaxChars);
    }
    return tip;
}

WindowHiding::WindowHiding(bool notificationAreaAvailable)
    : m_notificationArea(notificationAreaAvailable) {}

WindowHiding::Step WindowHiding::Hide() {
    // Set even when minimising, so the next hot key or tray click shows the window again.
    m_hiddenInTray = true;
    if (m_notificationArea) {
        return Step::HideToTray;
    }
    hoplib::Log(2, L"no notification area: the game window is minimised instead of hidden");
    return Step::Minimize;
}

WindowHiding::Step WindowHiding::OnHideButton() {
    return Hide();
}

WindowHiding::Step WindowHiding::OnHotKey() {
    if (m_hiddenInTray) {
        m_hiddenInTray = false;
        return Step::Show;
    }
    return Hide();
}

WindowHiding::Step WindowHiding::OnTrayClick() {
    return OnHotKey();
}

bool WindowHiding::OnFlashRequest() {
    if (!m_minimizedByButton) {
        return false;
    }
    m_flashing = true;
    return true;
}

bool WindowHiding::OnRestored() {
    const bool wasFlashing = m_flashing;
    m_minimizedByButton = false;
    m_hiddenInTray = false;
    m_flashing = false;
    return wasFlashing;
}

}  // namespace game

#pragma once

#include <QRect>
#include <QSize>
#include <vector>

#include "gamelogic/FramePieces.h"
#include "gamelogic/GameButtons.h"

namespace game {

// The maximised, restored and full-screen states of the game window, with the visibility of the
// skin buttons and the logo in each. Every operation returns the window rectangle (screen
// coordinates) the window must take; the window then arranges its children for Look().
class GameWindowStates {
public:
    GameWindowStates(QRect workArea, QSize minGameSize, const std::vector<ButtonPlan>& buttons);

    // The window covers the work area; the restore button shows, the maximise button hides.
    QRect MaximizeToWorkArea();
    // The window takes the restored rectangle computed the first time, centred on the work area's
    // size at the full minimum game size; later moves and sizes never change it.
    QRect RestoreNormal();
    // window and client are the current rectangles on screen; the client area is grown to cover
    // the screen. Every button and the logo hide.
    QRect EnterFullScreen(QRect window, QRect client, QSize screen);
    // Every button (an unrevealed type-13 link too) and the logo show again; the window returns to
    // the state it left.
    QRect LeaveFullScreen();
    QRect ToggleFullScreen(QRect window, QRect client, QSize screen);

    // The movie reveals the first type-13 button; false when there is none.
    bool RevealLinkButton();

    WindowLook Look() const;
    bool Maximized() const { return m_maximized; }
    bool FullScreen() const { return m_fullScreen; }
    bool ButtonVisible(int plan) const { return m_buttonVisible[plan]; }
    bool LogoVisible() const { return m_logoVisible; }

private:
    void SetFirstButtonVisible(int type, bool visible);

    QRect m_workArea;
    QSize m_minGameSize;
    std::vector<int> m_buttonTypes;
    std::vector<bool> m_buttonVisible;
    bool m_logoVisible = true;
    bool m_maximized = false;
    bool m_fullScreen = false;
    QRect m_restoreRect;
    bool m_restoreRectValid = false;
};

}  // namespace game

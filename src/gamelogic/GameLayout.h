#pragma once

#include <QRect>
#include <QSize>
#include <vector>

#include "gamelogic/FramePieces.h"
#include "gamelogic/GameButtons.h"

namespace game {

// Where the children of the game window go for a window of the given size (ArrangeChildren).
struct ChildLayout {
    std::vector<QRect> buttons;  // one per button plan, client coordinates
    QRect flash;
    bool repaintFlash = false;  // full screen moves the player with a repaint
};

ChildLayout ArrangeChildren(QSize window, WindowLook look, const FramePieces& pieces,
                            const std::vector<ButtonPlan>& buttons);

// The player's rectangle when it is created: the restored frame around a work-area sized window.
QRect InitialFlashRect(QSize workArea, const FramePieces& pieces);

// The logo at (logx, logy) with its picture's size, client coordinates.
QRect LogoRect(const settings::LauncherSettings& settings, QSize picture);

// Where the title text starts: the top-left corner of its area (titlex, titley).
QPoint TitlePosition(const settings::LauncherSettings& settings);

// The smallest size the user may size the window to: the setting, but never beyond the work area.
QSize MinimumTrackSize(QSize minGameSize, QSize workArea);

// A proposed window rectangle while sizing, widened and heightened to the minimum size from its
// left and top edges, whichever edge is dragged.
QRect ApplyMinimumSize(QRect proposed, QSize minimum);

}  // namespace game

/*
 * Computes where the children of the game window go: the skin buttons and the Flash player for the
 * current size and look, plus the player's first rectangle, the logo, the title position and the
 * sizing limits. The buttons' offsets from PlanButtons are measured from the right edge inside the
 * frame, and the player fills whatever the frame pieces leave.
 */
#include "gamelogic/GameLayout.h"

#include <algorithm>

namespace game {

ChildLayout ArrangeChildren(QSize window, WindowLook look, const FramePieces& pieces,
                            const std::vector<ButtonPlan>& buttons) {
    const int w = window.width();
    const int h = window.height();
    // The maximised look draws no side frame, so its buttons sit against the window's right edge.
    const int rightFrame = look == WindowLook::Maximized ? 0 : pieces.Width(RightPiece);
    ChildLayout layout;
    for (const ButtonPlan& button : buttons) {
        // For w 800, offsetX -60 and a right frame 4 wide, the button goes at x 736.
        layout.buttons.push_back(QRect(w + button.offsetX - rightFrame, button.offsetY,
                                       button.normalImage.width(), button.normalImage.height()));
    }
    const int strip = pieces.Height(TopPiece);
    switch (look) {
        case WindowLook::Maximized:
            // Maximised: full width, below the top strip.
            layout.flash = QRect(0, strip, w, h - strip);
            break;
        case WindowLook::Restored:
            // Restored: inside the side frames, between the top strip and the bottom frame.
            layout.flash = QRect(pieces.Width(LeftPiece), strip,
                                 w - pieces.Width(LeftPiece) - pieces.Width(RightPiece),
                                 h - strip - pieces.Height(BottomPiece));
            break;
        case WindowLook::FullScreen:
            // Full screen covers the whole window, strip included, and moves the player with a
            // repaint.
            layout.flash = QRect(0, 0, w, h);
            layout.repaintFlash = true;
            break;
    }
    return layout;
}

QRect InitialFlashRect(QSize workArea, const FramePieces& pieces) {
    // A QRect built from two corners includes both, hence the -1: work-area width 1024 and side
    // frames 4 wide give x 4 to 1019, 1016 wide.
    return QRect(QPoint(pieces.Width(LeftPiece), pieces.Height(TopPiece)),
                 QPoint(workArea.width() - pieces.Width(RightPiece) - 1,
                        workArea.height() - pieces.Height(BottomPiece) - 1));
}

QRect LogoRect(const settings::LauncherSettings& settings, QSize picture) {
    return QRect(QPoint(settings.logx, settings.logy), picture);
}

QPoint TitlePosition(const settings::LauncherSettings& settings) {
    return QPoint(settings.titlex, settings.titley);
}

QSize MinimumTrackSize(QSize minGameSize, QSize workArea) {
    // Each dimension is capped on its own.
    return QSize(std::min(minGameSize.width(), workArea.width()),
                 std::min(minGameSize.height(), workArea.height()));
}

// setWidth and setHeight keep the left and top edges, so the right and bottom edges move even when
// the left or top edge is dragged.
QRect ApplyMinimumSize(QRect proposed, QSize minimum) {
    QRect result = proposed;
    if (result.width() < minimum.width()) {
        result.setWidth(minimum.width());
    }
    if (result.height() < minimum.height()) {
        result.setHeight(minimum.height());
    }
    return result;
}

}  // namespace game

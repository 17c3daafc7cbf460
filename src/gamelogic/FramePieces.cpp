/*
 * Turns the settings' edge-image numbers into the rectangles where the eight frame pieces are cut
 * from the style picture, then plans where those pieces are stretched for each window look. A
 * piece left empty has zero size, so it shifts nothing in the plan and is never drawn.
 * MinimizedIconPosition centres the icon of a minimised window.
 */
#include "gamelogic/FramePieces.h"

namespace game {

FramePieces FramePiecesFromSettings(const settings::LauncherSettings& settings) {
    FramePieces pieces;
    for (int piece = 0; piece < FramePieceCount; ++piece) {
        // With fewer than eight edge images, the remaining pieces stay empty.
        if (piece >= static_cast<int>(settings.edgeImages.size())) {
            break;
        }
        const int number = settings.edgeImages[piece];
        // Numbers are 1-based into gamePics; 0 or a number past the list leaves the piece empty.
        if (number < 1 || number > static_cast<int>(settings.gamePics.size())) {
            continue;
        }
        const settings::GamePicItem& picture = settings.gamePics[number - 1];
        // A picture of zero width or height also leaves the piece empty, so Width and Height give
        // 0 for it.
        if (picture.width > 0 && picture.height > 0) {
            pieces.source[piece] = QRect(picture.x, picture.y, picture.width, picture.height);
        }
    }
    return pieces;
}

std::vector<PieceDraw> FramePaintPlan(WindowLook look, QSize client, const FramePieces& p) {
    const int cw = client.width();
    const int ch = client.height();
    std::vector<PieceDraw> plan;
    // Skips empty pieces and targets with no area, such as the top piece when the client is
    // narrower than both top corners.
    auto add = [&](int piece, int x, int y, int width, int height) {
        if (!p.source[piece].isEmpty() && width > 0 && height > 0) {
            plan.push_back({piece, QRect(x, y, width, height)});
        }
    };
    switch (look) {
        case WindowLook::FullScreen:
            break;
        case WindowLook::Maximized:
            // Maximised: only the top strip, across the whole width.
            add(TopPiece, 0, 0, cw, p.Height(TopPiece));
            break;
        case WindowLook::Restored:
            add(TopLeftPiece, 0, 0, p.Width(TopLeftPiece), p.Height(TopLeftPiece));
            add(TopRightPiece, cw - p.Width(TopRightPiece), 0, p.Width(TopRightPiece),
                p.Height(TopRightPiece));
            // The top piece fills the gap between the corners: for cw 800 and corners 10 and 12
            // wide it starts at x 10 and is 778 wide.
            add(TopPiece, p.Width(TopLeftPiece), 0,
                cw - p.Width(TopLeftPiece) - p.Width(TopRightPiece), p.Height(TopPiece));
            // The side pieces fill the height between their top and bottom corners.
            add(LeftPiece, 0, p.Height(TopLeftPiece), p.Width(LeftPiece),
                ch - p.Height(TopLeftPiece) - p.Height(BottomLeftPiece));
            add(RightPiece, cw - p.Width(RightPiece), p.Height(TopRightPiece), p.Width(RightPiece),
                ch - p.Height(TopRightPiece) - p.Height(BottomRightPiece));
            add(BottomLeftPiece, 0, ch - p.Height(BottomLeftPiece), p.Width(BottomLeftPiece),
                p.Height(BottomLeftPiece));
            add(BottomRightPiece, cw - p.Width(BottomRightPiece), ch - p.Height(BottomRightPiece),
                p.Width(BottomRightPiece), p.Height(BottomRightPiece));
            // The bottom piece uses its own height, not the corners' heights.
            add(BottomPiece, p.Width(BottomLeftPiece), ch - p.Height(BottomPiece),
                cw - p.Width(BottomLeftPiece) - p.Width(BottomRightPiece), p.Height(BottomPiece));
            break;
    }
    return plan;
}

QPoint MinimizedIconPosition(QSize client, QSize icon) {
    // The +1 rounds halves up: client width 101 and icon width 20 give (81 + 1) / 2 = 41.
    return QPoint((client.width() - icon.width() + 1) / 2,
                  (client.height() - icon.height() + 1) / 2);
}

}  // namespace game

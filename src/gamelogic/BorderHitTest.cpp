/*
 * Maps a screen point over the game window to a hit-test code from the sizes of the frame pieces,
 * then maps that code to a cursor shape and to the edges a press would size. Corners are tested
 * before edges, so a point in both a corner and an edge band counts as the corner. The top edge
 * has no test, which leaves the top strip to the client.
 */
#include "gamelogic/BorderHitTest.h"

namespace game {

HitCode BorderHitTest(QPoint screen, QRect window, const FramePieces& p, WindowLook look) {
    // The maximised and full-screen looks are client everywhere and cannot be sized.
    if (look != WindowLook::Restored) {
        return HitClient;
    }
    const int x = screen.x();
    const int y = screen.y();
    const int left = window.x();
    const int top = window.y();
    // right and bottom lie one past the last pixel. With the inclusive tests, left 100 and a left
    // piece 4 wide make x 100 to 104 HitLeft, five columns.
    const int right = window.x() + window.width();
    const int bottom = window.y() + window.height();
    // Each corner uses its own piece's width and height, so corners of different sizes give bands
    // of different sizes.
    if (x <= left + p.Width(TopLeftPiece) && y <= top + p.Height(TopLeftPiece)) {
        return HitTopLeft;
    }
    if (x >= right - p.Width(TopRightPiece) && y <= top + p.Height(TopRightPiece)) {
        return HitTopRight;
    }
    if (x <= left + p.Width(BottomLeftPiece) && y >= bottom - p.Height(BottomLeftPiece)) {
        return HitBottomLeft;
    }
    if (x >= right - p.Width(BottomRightPiece) && y >= bottom - p.Height(BottomRightPiece)) {
        return HitBottomRight;
    }
    // No HitTop test follows: a point in the top strip outside the corners and the side bands
    // stays HitClient.
    if (x <= left + p.Width(LeftPiece)) {
        return HitLeft;
    }
    if (x >= right - p.Width(RightPiece)) {
        return HitRight;
    }
    if (y >= bottom - p.Height(BottomPiece)) {
        return HitBottom;
    }
    return HitClient;
}

// HitClient and any unknown code give the arrow cursor.
Qt::CursorShape CursorForHit(int code) {
    switch (code) {
        case HitLeft:
        case HitRight:
            return Qt::SizeHorCursor;
        case HitTop:
        case HitBottom:
            return Qt::SizeVerCursor;
        case HitTopLeft:
        case HitBottomRight:
            return Qt::SizeFDiagCursor;
        case HitTopRight:
        case HitBottomLeft:
            return Qt::SizeBDiagCursor;
        default:
            return Qt::ArrowCursor;
    }
}

// An empty set of edges, for the client area or an unknown code, means the press sizes nothing.
Qt::Edges ResizeEdgesForHit(int code) {
    switch (code) {
        case HitLeft:
            return Qt::LeftEdge;
        case HitRight:
            return Qt::RightEdge;
        case HitTop:
            return Qt::TopEdge;
        case HitTopLeft:
            return Qt::TopEdge | Qt::LeftEdge;
        case HitTopRight:
            return Qt::TopEdge | Qt::RightEdge;
        case HitBottom:
            return Qt::BottomEdge;
        case HitBottomLeft:
            return Qt::BottomEdge | Qt::LeftEdge;
        case HitBottomRight:
            return Qt::BottomEdge | Qt::RightEdge;
        default:
            return {};
    }
}

}  // namespace game

#pragma once

#include <QRect>
#include <QSize>
#include <array>
#include <vector>

#include "settings/LauncherSettings.h"

namespace game {

// The eight pictures of the window frame, always in this order.
enum FramePiece {
    TopLeftPiece = 0,
    TopPiece = 1,  // also the title strip and the drag area
    TopRightPiece = 2,
    LeftPiece = 3,
    RightPiece = 4,
    BottomLeftPiece = 5,
    BottomPiece = 6,
    BottomRightPiece = 7,
};
constexpr int FramePieceCount = 8;

// Where each piece is cut from the style picture. A piece whose edge-image number names no
// picture item is empty: it has no size and is never drawn.
struct FramePieces {
    std::array<QRect, FramePieceCount> source;

    int Width(int piece) const { return source[piece].width(); }
    int Height(int piece) const { return source[piece].height(); }
    QSize Size(int piece) const { return source[piece].size(); }
};

FramePieces FramePiecesFromSettings(const settings::LauncherSettings& settings);

// How the window looks; minimised and hidden windows keep the look they had.
enum class WindowLook { Maximized, Restored, FullScreen };

// One piece stretched over a rectangle of the client area.
struct PieceDraw {
    int piece;
    QRect target;
};

// The frame pieces painted for a look over a client area of the given size, in painting order.
// Full screen paints nothing of its own; the maximised window paints only the top strip.
std::vector<PieceDraw> FramePaintPlan(WindowLook look, QSize client, const FramePieces& pieces);

// The title and the skin buttons are drawn over the frame in the maximised and restored looks.
inline bool PaintsTitle(WindowLook look) {
    return look != WindowLook::FullScreen;
}

// The application icon centred in the client area of a minimised window.
QPoint MinimizedIconPosition(QSize client, QSize icon);

}  // namespace game

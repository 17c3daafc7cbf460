#pragma once

#include <QPoint>
#include <QRect>
#include <Qt>

#include "gamelogic/FramePieces.h"

namespace game {

// Hit-test codes of the original window frame, kept as numbers.
enum HitCode {
    HitClient = 1,
    HitLeft = 10,
    HitRight = 11,
    HitTop = 12,
    HitTopLeft = 13,
    HitTopRight = 14,
    HitBottom = 15,
    HitBottomLeft = 16,
    HitBottomRight = 17,
};

// Which border a screen point is on. Only the restored window is sizable; its top edge never
// sizes it (the strip drags it instead).
HitCode BorderHitTest(QPoint screen, QRect window, const FramePieces& pieces, WindowLook look);

Qt::CursorShape CursorForHit(int code);

// The edges a press on a border sizes; none for the client area.
Qt::Edges ResizeEdgesForHit(int code);

}  // namespace game

/*
 * Checks how a screen point is classified against a window's frame pieces, and which cursor and
 * resize edges each resulting code maps to. A restored window sizes from its corners and its left,
 * right and bottom sides, using the sizes of the matching frame pieces. The maximized and
 * full-screen looks report the tested border points as client.
 */
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "gamelogic/BorderHitTest.h"

using namespace game;

namespace {

TEST(BorderHitTest, TheRestoredFrameSizesByItsPieces) {
    const FramePieces pieces = FramePiecesFromSettings(gametest::FrameSettings());
    const QRect window(100, 50, 800, 600);  // right edge 900, bottom edge 650
    // Each probe sits at a piece's size, or one pixel past it, measured from the window edge. For
    // example, (110, 80) is 10 across and 30 down, exactly w0 and h0, while (107, 300) is 7 in
    // from the left, past the 6 of w3.
    const struct {
        QPoint point;
        HitCode expected;
    } cases[] = {
        {{105, 60}, HitTopLeft},     {{110, 80}, HitTopLeft},  // w0 10, h0 30, inclusive
        {{111, 60}, HitClient},                                // the top edge never sizes
        {{890, 60}, HitTopRight},    {{888, 82}, HitTopRight},     {{105, 640}, HitBottomLeft},
        {{114, 634}, HitBottomLeft}, {{885, 640}, HitBottomRight}, {{882, 630}, HitBottomRight},
        {{105, 85}, HitLeft},        {{106, 300}, HitLeft},        {{107, 300}, HitClient},
        {{892, 300}, HitRight},      {{891, 300}, HitClient},      {{500, 643}, HitBottom},
        {{500, 642}, HitClient},     {{500, 300}, HitClient},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BorderHitTest(c.point, window, pieces, WindowLook::Restored), c.expected)
            << c.point.x() << "," << c.point.y();
    }
    // The same corner and bottom probes that size a restored window fall to the client in these
    // looks.
    for (WindowLook look : {WindowLook::Maximized, WindowLook::FullScreen}) {
        EXPECT_EQ(BorderHitTest({105, 60}, window, pieces, look), HitClient);
        EXPECT_EQ(BorderHitTest({500, 645}, window, pieces, look), HitClient);
    }
}

TEST(BorderHitTest, CursorAndSizedEdgesPerCode) {
    // HitClient and the bare code 2 both expect the arrow cursor and no edges, so a code without a
    // sizing role falls back the same way.
    const struct {
        int code;
        Qt::CursorShape cursor;
        Qt::Edges edges;
    } cases[] = {
        {HitLeft, Qt::SizeHorCursor, Qt::LeftEdge},
        {HitRight, Qt::SizeHorCursor, Qt::RightEdge},
        {HitTop, Qt::SizeVerCursor, Qt::TopEdge},
        {HitBottom, Qt::SizeVerCursor, Qt::BottomEdge},
        {HitTopLeft, Qt::SizeFDiagCursor, Qt::TopEdge | Qt::LeftEdge},
        {HitBottomRight, Qt::SizeFDiagCursor, Qt::BottomEdge | Qt::RightEdge},
        {HitTopRight, Qt::SizeBDiagCursor, Qt::TopEdge | Qt::RightEdge},
        {HitBottomLeft, Qt::SizeBDiagCursor, Qt::BottomEdge | Qt::LeftEdge},
        {HitClient, Qt::ArrowCursor, {}},
        {2, Qt::ArrowCursor, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CursorForHit(c.code), c.cursor) << c.code;
        EXPECT_EQ(ResizeEdgesForHit(c.code), c.edges) << c.code;
    }
}

}  // namespace

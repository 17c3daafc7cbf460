/*
 * Builds the game window skin atlas, style.png, and the title bar logo, logo.png. DrawFrameMock
 * first paints a small complete window frame, and every other picture takes its pixels from it:
 * the eight border pieces are copied out of it into the atlas's first row, and each button and the
 * logo start from a slice of its top strip, so they match the title bar behind them.
 * PlaceButtonColumn handles placement and background for the three states of one button, while a
 * StatePainter callback, DrawIconButton or DrawPill, paints the face. The progress tile is painted
 * straight into the atlas.
 */
#include <QLinearGradient>
#include <QPainterPath>
#include <functional>

#include "DemoArt.h"
#include "DemoLayout.h"
#include "Icons.h"
#include "Theme.h"

namespace demo {

namespace {

using namespace theme;

// The order here is the top-to-bottom order in which PlaceButtonColumn stacks the states in the
// atlas.
enum class ButtonState { Normal, Down, Over };

// The mock starts filled with this colour, so any pixel not painted over later stays outline.
const QColor Outline{0x05, 0x0b, 0x1c};

// A small whole window frame; the eight pieces are cut from it so that they meet seamlessly.
constexpr QSize FrameMockSize{96, 80};

// Paint order matters: the top strip fill covers the leftmost and rightmost columns, which the
// outline fills further down then paint over. The Night interior comes last and covers anything
// that overlaps it.
QImage DrawFrameMock() {
    const int width = FrameMockSize.width();
    const int height = FrameMockSize.height();
    const int strip = layout::GameStripHeight;
    const int border = layout::GameBorder;
    QImage frame(FrameMockSize, QImage::Format_RGB32);
    frame.fill(Outline);
    QPainter painter(&frame);

    QLinearGradient top(0, 0, 0, strip);
    top.setColorAt(0.0, QColor(0x2a, 0x52, 0x92));
    top.setColorAt(1.0, QColor(0x10, 0x23, 0x4e));
    painter.fillRect(QRect(0, 0, width, strip), top);
    // Three single rows: a light highlight at row 0, a dark row at strip-2 (34) and a gold row at
    // strip-1 (35) that closes the strip.
    painter.fillRect(QRect(0, 0, width, 1), QColor(0x62, 0x8e, 0xd4));
    painter.fillRect(QRect(0, strip - 2, width, 1), QColor(0x07, 0x10, 0x2a));
    painter.fillRect(QRect(0, strip - 1, width, 1), GoldDeep);

    QLinearGradient side(0, 0, border, 0);
    side.setColorAt(0.0, QColor(0x1f, 0x3f, 0x78));
    side.setColorAt(1.0, QColor(0x0f, 0x20, 0x46));
    // Left side columns: x 0 is outline, x 1 to 4 carry this gradient (width border-2 = 4), and x
    // 5 gets the gold hairline.
    painter.fillRect(QRect(1, strip, border - 2, height - strip - 1), side);
    QLinearGradient otherSide(width - border, 0, width, 0);
    otherSide.setColorAt(0.0, QColor(0x0f, 0x20, 0x46));
    otherSide.setColorAt(1.0, QColor(0x1f, 0x3f, 0x78));
    // Mirror of the left side: gradient at x 91 to 94, gold hairline at x 90, outline at x 95.
    painter.fillRect(QRect(width - border + 1, strip, border - 2, height - strip - 1), otherSide);
    QLinearGradient bottom(0, height - border, 0, height);
    bottom.setColorAt(0.0, QColor(0x0f, 0x20, 0x46));
    bottom.setColorAt(1.0, QColor(0x1f, 0x3f, 0x78));
    // Bottom rows: gradient at y 75 to 78, gold row at y 74, outline at y 79.
    painter.fillRect(QRect(1, height - border + 1, width - 2, border - 2), bottom);

    // Outer outline on every side, a gold hairline along the inner edge of the sides.
    painter.fillRect(QRect(0, 0, 1, height), Outline);
    painter.fillRect(QRect(width - 1, 0, 1, height), Outline);
    painter.fillRect(QRect(0, height - 1, width, 1), Outline);
    // Height 80-36-6+1 = 39 runs the hairline from y 36 down to y 74, where it meets the gold
    // bottom row so the inner corners join.
    painter.fillRect(QRect(border - 1, strip, 1, height - strip - border + 1), GoldDeep);
    painter.fillRect(QRect(width - border, strip, 1, height - strip - border + 1), GoldDeep);
    // Starts at x 5 with width 96-12+2 = 86, so it runs to x 90 and touches both side hairlines.
    painter.fillRect(QRect(border - 1, height - border, width - 2 * border + 2, 1), GoldDeep);
    // The interior covers x 6 to 89 and y 36 to 73.
    painter.fillRect(QRect(border, strip, width - 2 * border, height - strip - border), Night);
    return frame;
}

// atlas is where a piece goes in style.png and mock is where it is cut from; only atlas.topLeft()
// is used, so the piece's size comes from mock, and both are built from the same layout numbers.
struct FramePiece {
    QRect atlas;
    QRect mock;
};

void PlaceFramePieces(QPainter& atlas, const QImage& mock) {
    // right = 90 and bottom = 74, so the right and bottom pieces start at the gold hairline and
    // mirror the left and top ones.
    const int right = FrameMockSize.width() - layout::GameBorder;
    const int bottom = FrameMockSize.height() - layout::GameBorder;
    // Column 40 (16 wide for the straight top and bottom runs) and row 44 (16 high for the sides)
    // lie well away from the corners, whose pieces cover x 0 to 5 and 90 to 95, and below the
    // strip, which ends at row 35.
    const int middle = 40;
    const int sideRow = 44;
    const FramePiece pieces[] = {
        {layout::StyleTopLeft, {0, 0, layout::GameBorder, layout::GameStripHeight}},
        {layout::StyleTop, {middle, 0, layout::StyleTop.width(), layout::GameStripHeight}},
        {layout::StyleTopRight, {right, 0, layout::GameBorder, layout::GameStripHeight}},
        {layout::StyleLeft, {0, sideRow, layout::GameBorder, layout::StyleLeft.height()}},
        {layout::StyleRight, {right, sideRow, layout::GameBorder, layout::StyleRight.height()}},
        {layout::StyleBottomLeft, {0, bottom, layout::GameBorder, layout::GameBorder}},
        {layout::StyleBottom, {middle, bottom, layout::StyleBottom.width(), layout::GameBorder}},
        {layout::StyleBottomRight, {right, bottom, layout::GameBorder, layout::GameBorder}},
    };
    for (const FramePiece& piece : pieces) {
        atlas.drawImage(piece.atlas.topLeft(), mock.copy(piece.mock));
    }
}

// The top strip behind a button or the logo: the strip is the same in every column.
QImage StripBehind(const QImage& mock, int top, QSize size) {
    // The strip's gradient changes only from top to bottom, so one column (x 48, inside the
    // borders) stretched to the wanted width reproduces it. For a button at top 7 that is 22 high,
    // this takes rows 7 to 28.
    return mock.copy(QRect(48, top, 1, size.height())).scaled(size);
}

void DrawIconButton(QPainter& painter, const QRectF& box, ButtonState state, QColor hover,
                    const icons::IconPainter& icon) {
    // For a 28x22 button the face is 26x20 at (1,1), the icon side is 16 and iconBox is
    // (6,3,16,16); the down state moves it one pixel lower.
    const QRectF face = box.adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    switch (state) {
        case ButtonState::Normal:
            // A faint white film lets the strip show through in the normal state.
            painter.setBrush(WithAlpha(Qt::white, 14));
            break;
        case ButtonState::Down:
            painter.setBrush(WithAlpha(Night, 190));
            break;
        case ButtonState::Over:
            painter.setBrush(hover);
            break;
    }
    painter.drawPath(RoundedRect(face, 4));
    const qreal side = face.height() - 4;
    const QRectF iconBox(face.center().x() - side / 2, face.center().y() - side / 2, side, side);
    icon(painter, iconBox.translated(0, state == ButtonState::Down ? 1 : 0),
         state == ButtonState::Normal ? QColor(0xc9, 0xd6, 0xee) : Ink);
}

// QColor::darker with factor 100 returns the colour unchanged, above 100 it darkens and below 100
// it lightens, so Over brightens each pill and Down dims it.
void DrawPill(QPainter& painter, const QRectF& box, ButtonState state, bool highlight) {
    const QRectF face = box.adjusted(1, 1, -1, -1);
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    if (highlight) {
        const int shade =
            state == ButtonState::Down ? 125 : (state == ButtonState::Over ? 90 : 100);
        fill.setColorAt(0.0, GoldLight.darker(shade));
        fill.setColorAt(0.5, Gold.darker(shade));
        fill.setColorAt(1.0, GoldDeep.darker(shade));
        painter.setPen(QPen(QColor(0x7a, 0x52, 0x14), 1.0));
    } else {
        const int shade =
            state == ButtonState::Down ? 140 : (state == ButtonState::Over ? 80 : 100);
        fill.setColorAt(0.0, QColor(0x33, 0x68, 0xb8).darker(shade));
        fill.setColorAt(1.0, QColor(0x18, 0x35, 0x6a).darker(shade));
        painter.setPen(QPen(WithAlpha(Gold, state == ButtonState::Normal ? 150 : 220), 1.0));
    }
    painter.setBrush(fill);
    // A radius of half the height gives fully round ends; a 72x22 pill has a 70x20 face and a
    // radius of 10.
    painter.drawPath(RoundedRect(face, face.height() / 2));
    // Alpha 0 in the down state removes the top shine from a pressed pill.
    painter.setPen(QPen(WithAlpha(Qt::white, state == ButtonState::Down ? 0 : 60), 1.0));
    painter.drawLine(QPointF(face.left() + 8, face.top() + 1.5),
                     QPointF(face.right() - 8, face.top() + 1.5));
}

using StatePainter = std::function<void(QPainter&, const QRectF&, ButtonState)>;

// Normal, down and over stacked downwards, GameButtonStateGap apart.
void PlaceButtonColumn(QPainter& atlas, const QImage& mock, int x, QSize size,
                       const StatePainter& draw) {
    const ButtonState states[] = {ButtonState::Normal, ButtonState::Down, ButtonState::Over};
    int y = layout::StyleButtonRow;
    for (const ButtonState state : states) {
        // Each state starts from its own copy of the strip. Converting it to premultiplied ARGB
        // lets antialiased edges blend onto the strip.
        QImage button = StripBehind(mock, layout::GameButtonTop, size)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            // The painter is scoped so it ends before the button is copied into the atlas.
            QPainter painter(&button);
            SetUpPainter(painter);
            draw(painter, QRectF(QPointF(0, 0), QSizeF(size)), state);
        }
        atlas.drawImage(x, y, button);
        // With the 22-pixel button height and a gap of 2, the states land at y 40, 64 and 88; the
        // last ends at 110, inside the 112-high atlas.
        y += size.height() + layout::GameButtonStateGap;
    }
}

void DrawProgressTile(QPainter& atlas) {
    const QRect tile = layout::StyleProgressTile;
    // The gradient ends at bottom()+1 because QRect::bottom() is top+height-1 (53 for this tile),
    // so the last row gets the full end colour.
    QLinearGradient fill(0, tile.top(), 0, tile.bottom() + 1);
    fill.setColorAt(0.0, QColor(0xff, 0xe9, 0xa8));
    fill.setColorAt(0.45, QColor(0xf5, 0xb9, 0x42));
    fill.setColorAt(1.0, QColor(0xb8, 0x6e, 0x18));
    atlas.fillRect(tile, fill);
    // Diagonal stripes with the tile's width as period, so neighbouring tiles join up.
    atlas.save();
    atlas.setClipRect(tile);
    atlas.setRenderHint(QPainter::Antialiasing);
    atlas.setPen(QPen(QColor(0xff, 0xf4, 0xd0, 70), 2.5));
    // Each stripe rises 14 while moving 14 to the right. x runs 318, 326, 334, 342, 350, so
    // stripes that start left of the tile still cover its lower-left corner; the clip trims them
    // to the tile.
    for (int x = tile.left() - tile.height(); x < tile.right() + tile.height(); x += tile.width()) {
        atlas.drawLine(QPointF(x, tile.bottom() + 1), QPointF(x + tile.height(), tile.top()));
    }
    atlas.restore();
    // The top highlight row is drawn after the stripes so they cannot cover it.
    atlas.fillRect(QRect(tile.left(), tile.top(), tile.width(), 1), QColor(0xff, 0xf6, 0xd8));
}

QImage DrawLogo(const QImage& mock) {
    // Rows 3 to 32 of the strip sit behind the 150x30 logo; converting to RGB32 at the end drops
    // the alpha again.
    QImage logo = StripBehind(mock, layout::GameLogo.y(), layout::GameLogoSize)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&logo);
        SetUpPainter(painter);
        DrawEmblem(painter, QRectF(2, 1, 28, 28));
        DrawWordmark(painter, QPointF(34, 21), BoldFont(14), QStringLiteral("DEMO ONLINE"));
    }
    return logo.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

void DrawGameSkinArt(Pictures& pictures) {
    const QImage mock = DrawFrameMock();
    QImage style(layout::StyleSize, QImage::Format_RGB32);
    // Night fills any atlas pixel that no piece, button or tile covers.
    style.fill(Night);
    {
        QPainter atlas(&style);
        PlaceFramePieces(atlas, mock);
        const QColor hover = WithAlpha(Sky, 150);
        // Only close gets its own red hover; the other five share the translucent Sky.
        const struct {
            int x;
            QColor hover;
            icons::IconPainter icon;
        } iconButtons[] = {
            {layout::StyleCloseX, QColor(0xd0, 0x45, 0x3b), icons::DrawClose},
            {layout::StyleMaximiseX, hover, icons::DrawMaximise},
            {layout::StyleMinimiseX, hover, icons::DrawMinimise},
            {layout::StyleTrayX, hover, icons::DrawTray},
            {layout::StyleRestoreX, hover, icons::DrawRestore},
            {layout::StyleMenuX, hover, icons::DrawMenu},
        };
        for (const auto& button : iconButtons) {
            PlaceButtonColumn(atlas, mock, button.x, layout::GameButtonSize,
                              [&](QPainter& painter, const QRectF& box, ButtonState state) {
                                  DrawIconButton(painter, box, state, button.hover, button.icon);
                              });
        }
        // The plain pill column spans x 180 to 251 and the highlight pill column x 256 to 327,
        // leaving the progress tile at 332 clear.
        for (const bool highlight : {false, true}) {
            PlaceButtonColumn(
                atlas, mock, highlight ? layout::StyleHighlightPillX : layout::StyleLinkPillX,
                layout::GamePillSize, [&](QPainter& painter, const QRectF& box, ButtonState state) {
                    DrawPill(painter, box, state, highlight);
                });
        }
        DrawProgressTile(atlas);
    }
    pictures.push_back({QStringLiteral("style.png"), style});
    pictures.push_back({QStringLiteral("logo.png"), DrawLogo(mock)});
}

}  // namespace demo

/*
 * Gives the demo pictures their shared drawing helpers: colour and font shortcuts, an in-place
 * blur, and painter routines for glows, the emblem, the wordmark and fading lines. Blur copies a
 * premultiplied image into a packed buffer, runs three row-then-column rounds of BoxBlurPass over
 * it and writes the result back. The public drawing routines that change pen or brush wrap
 * themselves in save and restore. FillFacet and DrawSparkle leave the painter changed and rely on
 * DrawEmblem's save. ComposeOn crops a background, hands it to a callback with SetUpPainter's
 * hints set, and returns the result without alpha.
 */
#include "Theme.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <vector>

namespace demo::theme {

// The colour arrives by value, so the caller's colour keeps its alpha; the new alpha replaces the
// old one rather than scaling it.
QColor WithAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

QFont BoldFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

QImage TransparentCanvas(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so this fill is what makes untouched pixels
    // transparent.
    image.fill(Qt::transparent);
    return image;
}

void SetUpPainter(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

QPainterPath RoundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

namespace {

// One box blur pass along rows (step 1) or columns (step = width) of 4-byte pixels.
void BoxBlurPass(std::vector<uint32_t>& pixels, int count, int lines, int pixelStep, int lineStep,
                 int radius) {
    // The line is copied out first because each pass writes results into the same pixels it reads;
    // summing from the copy keeps every output based on values from before this pass.
    std::vector<uint32_t> line(static_cast<size_t>(count));
    // For radius 2 the window is 5 pixels: the one being written and two on each side.
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        uint32_t* first = pixels.data() + static_cast<size_t>(l) * lineStep;
        for (int i = 0; i < count; ++i) {
            line[static_cast<size_t>(i)] = first[static_cast<size_t>(i) * pixelStep];
        }
        // Shifts 0, 8, 16 and 24 pick each byte of the pixel, so alpha is averaged along with the
        // colour channels.
        for (int channel = 0; channel < 32; channel += 8) {
            auto at = [&](int i) -> int {
                // Positions off either end read the nearest edge pixel; with count 10 and radius
                // 2, at(-2) reads pixel 0 and at(11) reads pixel 9, so edges don't fade towards
                // black.
                i = std::clamp(i, 0, count - 1);
                return static_cast<int>((line[static_cast<size_t>(i)] >> channel) & 0xFF);
            };
            int sum = 0;
            for (int i = -radius; i <= radius; ++i) {
                sum += at(i);
            }
            for (int i = 0; i < count; ++i) {
                uint32_t& out = first[static_cast<size_t>(i) * pixelStep];
                // Integer division truncates, e.g. a sum of 1021 over a window of 5 gives 204;
                // since each term is at most 255 the result always fits back into its byte.
                const auto value = static_cast<uint32_t>(sum / window);
                out = (out & ~(0xFFu << channel)) | (value << channel);
                // Slides the window one step: the pixel entering on the right is added and the one
                // leaving on the left removed, so each output costs the same whatever the radius.
                sum += at(i + radius + 1) - at(i - radius);
            }
        }
    }
}

}  // namespace

void Blur(QImage& image, int radius) {
    // In premultiplied form a colour is already weighted by its alpha, so averaging transparent
    // and opaque neighbours doesn't spread the hidden colour of transparent pixels.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    // The passes address pixel x of row y as y * width + x, so the rows are packed into one buffer
    // instead of read through scanlines.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        std::copy(row, row + width, pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    }
    for (int pass = 0; pass < 3; ++pass) {
        BoxBlurPass(pixels, width, height, 1, width, radius);
        BoxBlurPass(pixels, height, width, width, 1, radius);
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        std::copy(pixels.begin() + static_cast<ptrdiff_t>(y) * width,
                  pixels.begin() + static_cast<ptrdiff_t>(y + 1) * width, row);
    }
}

void DrawGlow(QPainter& painter, QPointF centre, qreal radius, QColor colour) {
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0.0, colour);
    // At 45 percent the glow keeps a third of the alpha, e.g. 70 becomes 23, before fading to 0 at
    // the rim.
    glow.setColorAt(0.45, WithAlpha(colour, colour.alpha() / 3));
    glow.setColorAt(1.0, WithAlpha(colour, 0));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

namespace {

// Shades one triangle diagonally across its bounding box from light to dark, outlined with
// whatever pen is set; the brush stays set afterwards.
void FillFacet(QPainter& painter, std::initializer_list<QPointF> corners, QColor light,
               QColor dark) {
    QPolygonF facet(corners);
    const QRectF bounds = facet.boundingRect();
    QLinearGradient shade(bounds.topLeft(), bounds.bottomRight());
    shade.setColorAt(0.0, light);
    shade.setColorAt(1.0, dark);
    painter.setBrush(shade);
    painter.drawPolygon(facet);
}

void DrawSparkle(QPainter& painter, QPointF centre, qreal size) {
    QPainterPath star;
    // Each quadratic curve runs from one tip to the next with its control point 18 percent of size
    // from the centre, pulling the sides inward into thin arms.
    const qreal waist = size * 0.18;
    star.moveTo(centre.x(), centre.y() - size);
    star.quadTo(centre.x() + waist, centre.y() - waist, centre.x() + size, centre.y());
    star.quadTo(centre.x() + waist, centre.y() + waist, centre.x(), centre.y() + size);
    star.quadTo(centre.x() - waist, centre.y() + waist, centre.x() - size, centre.y());
    star.quadTo(centre.x() - waist, centre.y() - waist, centre.x(), centre.y() - size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xfb, 0xee));
    painter.drawPath(star);
}

}  // namespace

void DrawEmblem(QPainter& painter, const QRectF& box) {
    const qreal side = std::min(box.width(), box.height());
    // The emblem fills the largest centred square in the box; a 32 by 48 box gives a 32-pixel
    // square starting 8 pixels down.
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    const qreal cx = square.center().x();
    const QPointF top(cx, square.top() + side * 0.04);
    const QPointF bottom(cx, square.bottom() - side * 0.04);
    const QPointF left(square.left() + side * 0.16, square.top() + side * 0.40);
    const QPointF right(square.right() - side * 0.16, square.top() + side * 0.40);
    const QPointF core(cx, square.top() + side * 0.40);
    const QPointF upperLeft(cx - side * 0.12, square.top() + side * 0.40);
    const QPointF upperRight(cx + side * 0.12, square.top() + side * 0.40);

    painter.save();
    DrawGlow(painter, square.center(), side * 0.55, WithAlpha(Gold, 70));
    // The pen width never drops below one pixel; a 32-pixel side would give 0.8, raised to 1.
    painter.setPen(QPen(WithAlpha(GoldDeep.darker(160), 220), std::max(1.0, side * 0.025)));
    // Three upper facets meet at the top point and two lower ones at the bottom, split at core.
    FillFacet(painter, {top, left, upperLeft}, GoldLight, Gold);
    FillFacet(painter, {top, upperLeft, upperRight}, QColor(0xff, 0xf4, 0xd2), GoldLight);
    FillFacet(painter, {top, upperRight, right}, Gold, GoldDeep);
    FillFacet(painter, {left, bottom, core}, Gold, GoldDeep);
    FillFacet(painter, {core, bottom, right}, GoldDeep, GoldDeep.darker(150));
    painter.setPen(QPen(WithAlpha(GoldLight, 200), std::max(0.8, side * 0.02)));
    painter.setBrush(Qt::NoBrush);
    // The outline is stroked last with no brush so it sits over the facet edges.
    painter.drawPolygon(QPolygonF({top, right, bottom, left}));
    DrawSparkle(painter, QPointF(cx - side * 0.2, square.top() + side * 0.22), side * 0.14);
    painter.restore();
}

void DrawWordmark(QPainter& painter, QPointF origin, const QFont& font, const QString& text) {
    QPainterPath letters;
    letters.addText(origin, font, text);
    const QRectF bounds = letters.boundingRect();
    // At pixel size 17 the shadow drops 17 / 14, about 1.2 pixels; small fonts still get one
    // pixel.
    const qreal shadowOffset = std::max(1.0, font.pixelSize() / 14.0);

    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(WithAlpha(Qt::black, 150));
    // The shadow is drawn before the letters so they cover all but its offset edge.
    painter.drawPath(letters.translated(0, shadowOffset));
    QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
    fill.setColorAt(0.0, QColor(0xff, 0xf6, 0xd8));
    fill.setColorAt(0.5, Gold);
    fill.setColorAt(1.0, GoldDeep);
    painter.setPen(
        QPen(WithAlpha(QColor(0x3a, 0x22, 0x08), 200), std::max(0.8, shadowOffset * 0.8)));
    painter.setBrush(fill);
    painter.drawPath(letters);
    painter.restore();
}

void DrawFadingLine(QPainter& painter, qreal left, qreal right, qreal y, QColor colour) {
    QLinearGradient fade(left, y, right, y);
    fade.setColorAt(0.0, WithAlpha(colour, 0));
    // The colour fades in over the first fifth and out over the last; a line from 0 to 100 is
    // fully opaque only between 20 and 80.
    fade.setColorAt(0.2, colour);
    fade.setColorAt(0.8, colour);
    fade.setColorAt(1.0, WithAlpha(colour, 0));
    painter.save();
    painter.setPen(QPen(QBrush(fade), 1.2));
    painter.drawLine(QPointF(left, y), QPointF(right, y));
    painter.restore();
}

QImage ComposeOn(const QImage& background, const QRect& area,
                 const std::function<void(QPainter&, const QRectF&)>& draw) {
    QImage image = background.copy(area).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        SetUpPainter(painter);
        // The crop starts at 0,0, so the callback gets the area's size at the origin rather than
        // its place in the background.
        draw(painter, QRectF(0, 0, area.width(), area.height()));
    }
    // RGB32 drops alpha, making the returned picture opaque.
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace demo::theme

/*
 * Draws one skin image into a rectangle: tiled, stretched, or unscaled at its corner, always
 * clipped to the rectangle. An optional mask is applied first by making every pixel under a
 * non-black mask pixel fully transparent.
 */
#include "skin/DrawBitmap.h"

#include <QBrush>

namespace skin {

namespace {

// The image with every pixel hidden whose mask pixel is not black; mask pixels beyond the mask's
// size count as black.
QImage MaskedImage(const QImage& image, const QImage& mask) {
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const QImage maskPixels =
        mask.copy(0, 0, image.width(), image.height()).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        const auto* maskRow = reinterpret_cast<const QRgb*>(maskPixels.constScanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if ((maskRow[x] & RGB_MASK) != 0) {
                // Zero is fully transparent in ARGB32, so the pixel already beneath stays.
                row[x] = 0;
            }
        }
    }
    return result;
}

}  // namespace

void DrawBitmap(QPainter& painter, const QImage& image, const QRect& rect, int drawMode,
                const QImage& mask) {
    if (image.isNull() || rect.isEmpty()) {
        return;
    }
    painter.save();
    // The clip stops an unscaled image larger than the rectangle from spilling out, and restore
    // removes it afterwards.
    painter.setClipRect(rect, Qt::IntersectClip);
    if (drawMode == DrawModeTile) {
        painter.setBrushOrigin(rect.topLeft());
        painter.fillRect(rect, QBrush(image));
    } else {
        const QImage source = mask.isNull() ? image : MaskedImage(image, mask);
        if (drawMode == DrawModeStretch) {
            painter.drawImage(rect, source);
        } else {
            painter.drawImage(rect.topLeft(), source);
        }
    }
    painter.restore();
}

}  // namespace skin

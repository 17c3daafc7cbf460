/*
 * Scans the image row by row and adds one rectangle, one pixel high, for each run of pixels whose
 * alpha is not zero. The image is converted to ARGB32 first, so every pixel can be read as a QRgb.
 */
#include "dialog/AlphaRegion.h"

namespace launcher {

QRegion AlphaRegion(const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    QRegion region;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int x = 0;
        while (x < pixels.width()) {
            while (x < pixels.width() && qAlpha(row[x]) == 0) {
                ++x;
            }
            const int runStart = x;
            while (x < pixels.width() && qAlpha(row[x]) != 0) {
                ++x;
            }
            if (x > runStart) {
                // A row with alphas 0, 0, 255, 128, 0 adds the rectangle x = 2, width 2.
                region += QRect(runStart, y, x - runStart, 1);
            }
        }
    }
    return region;
}

}  // namespace launcher

/*
 * Turns a mask image into a region. Each row is scanned for horizontal runs of pixels whose colour
 * is not the key colour, and the region is the union of one rectangle per run.
 */
#include "skin/BitmapToRegion.h"

#include <vector>

namespace skin {

std::optional<QRegion> BitmapToRegion(const QImage& mask, ColorRef transparent) {
    if (mask.isNull()) {
        return std::nullopt;
    }
    const QImage pixels = mask.convertToFormat(QImage::Format_RGB32);
    // The alpha byte is dropped from the key and from each pixel, so only red, green and blue are
    // compared.
    const QRgb key = ToQColor(transparent).rgb() & RGB_MASK;
    const int width = pixels.width();
    std::vector<QRect> runs;
    for (int y = pixels.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int x = 0;
        while (x < width) {
            while (x < width && (row[x] & RGB_MASK) == key) {
                ++x;
            }
            const int runStart = x;
            while (x < width && (row[x] & RGB_MASK) != key) {
                ++x;
            }
            if (x > runStart) {
                // A QRect built from two points includes both points, so the run ends at x - 1:
                // pixels 3 to 5 give a rectangle 3 wide.
                runs.emplace_back(QPoint(runStart, y), QPoint(x - 1, y));
            }
        }
    }
    QRegion region;
    for (const QRect& run : runs) {
        region += run;
    }
    return region;
}

}  // namespace skin

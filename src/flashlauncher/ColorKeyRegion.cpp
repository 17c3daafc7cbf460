/*
 * Turns a picture into the region of its non-key pixels. Each row is scanned into runs, and
 * consecutive rows with identical runs merge into one band of rectangles.
 */
#include "flashlauncher/ColorKeyRegion.h"

#include <QRect>
#include <vector>

namespace launcher {

namespace {

// Start and end (exclusive) of each run of non-key pixels in one row.
void RowRuns(const QRgb* row, int width, QRgb key, std::vector<int>& runs) {
    runs.clear();
    int x = 0;
    while (x < width) {
        // Only the colour bits are compared; alpha is masked off on both sides.
        while (x < width && (row[x] & 0xffffff) == key) {
            ++x;
        }
        if (x == width) {
            break;
        }
        const int start = x;
        while (x < width && (row[x] & 0xffffff) != key) {
            ++x;
        }
        runs.push_back(start);
        runs.push_back(x);
    }
}

void AppendBand(std::vector<QRect>& rects, const std::vector<int>& runs, int top, int bottom) {
    for (std::size_t i = 0; i < runs.size(); i += 2) {
        // QRect built from two points is inclusive, hence the minus one. For example, runs {2, 5}
        // over rows 3 to 7 (bottom 8) give x 2 to 4 and y 3 to 7.
        rects.emplace_back(QPoint(runs[i], top), QPoint(runs[i + 1] - 1, bottom - 1));
    }
}

}  // namespace

QRegion RegionWithoutKeyColor(const QImage& source, QRgb keyColor) {
    // These formats hold one 32-bit QRgb per pixel, so scan lines can be read as QRgb arrays; any
    // other format is converted first.
    const QImage image = source.format() == QImage::Format_RGB32 ||
                                 source.format() == QImage::Format_ARGB32 ||
                                 source.format() == QImage::Format_ARGB32_Premultiplied
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    const QRgb key = keyColor & 0xffffff;
    std::vector<QRect> rects;
    std::vector<int> band;
    std::vector<int> runs;
    int bandTop = 0;
    for (int y = 0; y < image.height(); ++y) {
        RowRuns(reinterpret_cast<const QRgb*>(image.constScanLine(y)), image.width(), key, runs);
        // A row with different runs closes the band above it; an empty band appends nothing.
        if (runs != band) {
            AppendBand(rects, band, bandTop, y);
            band.swap(runs);
            bandTop = y;
        }
    }
    // Flushes the last band, which reaches the bottom of the image.
    AppendBand(rects, band, bandTop, image.height());
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

}  // namespace launcher

#pragma once

#include <QImage>
#include <QRegion>
#include <QRgb>

namespace launcher {

// The pixels of the image that are not exactly the key colour (alpha ignored), as a region: what
// a colour-keyed window shows and where it takes the mouse. Runs of a row become rectangles, and
// rows with the same runs merge into one band.
QRegion RegionWithoutKeyColor(const QImage& image, QRgb keyColor);

}  // namespace launcher

#pragma once

#include <QImage>
#include <QRegion>

namespace launcher {

// The pixels of the image that are not fully transparent, one rectangle per horizontal run.
QRegion AlphaRegion(const QImage& image);

}  // namespace launcher

#pragma once

#include <QImage>
#include <QRegion>
#include <optional>

#include "skin/ColorRef.h"

namespace skin {

// Colour of the mask pixels that lie outside a button's shape.
constexpr ColorRef MaskTransparentColor = 0xFF00FF;

// The union of every pixel of the mask whose colour differs from the transparent colour (alpha is
// ignored), built from one rectangle per horizontal run. A null mask yields no region.
std::optional<QRegion> BitmapToRegion(const QImage& mask, ColorRef transparent);

}  // namespace skin

#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <cstdint>

namespace skin {

// How a state bitmap fills its rectangle.
enum DrawMode : std::int16_t {
    DrawModeNormal = 0,   // unscaled at the rectangle's top-left corner
    DrawModeStretch = 1,  // scaled onto the whole rectangle
    DrawModeTile = 2,     // repeated from the top-left corner, cut at the edges
};

// Draws the bitmap into the rectangle. With a mask (modes normal and stretch only) the image shows
// where the mask is black and the pixels already there stay everywhere else; the mask is read over
// the image's own size and placed like the image.
void DrawBitmap(QPainter& painter, const QImage& image, const QRect& rect, int drawMode,
                const QImage& mask);

}  // namespace skin

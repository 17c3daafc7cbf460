/*
 * Applies a region to a widget as its mask, and reads back the area the widget covers for hit
 * testing.
 */
#include "skin/WindowRegion.h"

namespace skin {

void SetWindowRegion(QWidget& widget, const QRegion& region) {
    widget.setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
}

QRegion ShapedRegion(const QWidget& widget) {
    const QRegion mask = widget.mask();
    return mask.isEmpty() ? QRegion(widget.rect()) : mask.intersected(widget.rect());
}

}  // namespace skin

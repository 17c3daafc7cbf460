#pragma once

#include <QRegion>
#include <QWidget>

namespace skin {

// Shapes a widget like a window region does: it is drawn and hit only inside the region. Qt reads
// an empty mask as "no mask", so an empty region is set as a pixel outside the widget, which hides
// the widget entirely just as an empty window region does.
void SetWindowRegion(QWidget& widget, const QRegion& region);

// The part of the widget that is shaped in (its mask within its rectangle, or the rectangle when it
// has no mask), in the widget's own coordinates.
QRegion ShapedRegion(const QWidget& widget);

}  // namespace skin

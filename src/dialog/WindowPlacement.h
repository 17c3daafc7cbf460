#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace launcher {

// Top-left corner that centres a window of the size in the work area. Not clamped: a window larger
// than the work area gets a negative offset. Halves round toward zero.
QPoint CenteredOrigin(const QRect& workArea, const QSize& windowSize);

}  // namespace launcher

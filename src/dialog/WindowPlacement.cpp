/*
 * Computes the top-left corner that centres a window in a work area by halving the leftover width
 * and height.
 */
#include "dialog/WindowPlacement.h"

namespace launcher {

QPoint CenteredOrigin(const QRect& workArea, const QSize& windowSize) {
    return QPoint(workArea.left() + (workArea.width() - windowSize.width()) / 2,
                  workArea.top() + (workArea.height() - windowSize.height()) / 2);
}

}  // namespace launcher

#pragma once

#include <QRect>

namespace platform {

// The primary screen's whole area in screen coordinates; empty when there is no screen.
QRect ScreenGeometry();

}  // namespace platform

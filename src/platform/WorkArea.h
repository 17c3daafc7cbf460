#pragma once

#include <QRect>

namespace platform {

// The primary screen's area not covered by panels and docks, in screen coordinates. An empty
// rectangle when no screen exists.
QRect WorkArea();

}  // namespace platform

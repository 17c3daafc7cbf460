#pragma once

#include <utility>

// Width and height of the default screen of the X display in DISPLAY; 0 x 0 without one.
std::pair<int, int> XScreenSize();

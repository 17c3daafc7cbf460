/*
 * Opens the X display named by DISPLAY just long enough to read the size of screen 0, and returns
 * 0 x 0 when no display opens.
 */
#include "testing/XScreen.h"

#include <X11/Xlib.h>

std::pair<int, int> XScreenSize() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return {0, 0};
    }
    const std::pair<int, int> size{DisplayWidth(display, 0), DisplayHeight(display, 0)};
    XCloseDisplay(display);
    return size;
}

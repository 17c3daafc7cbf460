/*
 * Sends one key press and one release through XTEST, on a display connection opened and closed for
 * each call.
 */
#include "testing/FakeKeyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

bool TypeKey(const char* keySymbolName) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    const bool usable = XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
    if (usable) {
        const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keySymbolName));
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        // The events are flushed and waited on before the connection closes, so the server gets
        // both.
        XSync(display, False);
    }
    XCloseDisplay(display);
    return usable;
}

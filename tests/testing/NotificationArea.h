#pragma once

#include "testing/ChildProcess.h"

namespace testsupport {

// A notification area on a bare X server: trayer, a stand-alone panel 48 x 48 pixels at the
// screen's bottom left corner. Clients started after it find it and put their icons in it.
class NotificationArea {
public:
    // False where trayer is not installed.
    static bool Available();

    // Starts the panel and waits until it can hold icons.
    NotificationArea();

    bool Started() const { return m_panel.Started(); }

    // The middle of the first icon, in screen pixels.
    static int IconX() { return 12; }
    static int IconY(int screenHeight) { return screenHeight - 24; }

private:
    ChildProcess m_panel;
};

}  // namespace testsupport

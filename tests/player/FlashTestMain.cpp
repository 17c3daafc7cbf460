// Entry point of the player tests: the player's scheme is registered before the application
// object exists, then GoogleTest runs inside a QApplication on the X display in DISPLAY.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>

#include <clocale>
#include <cstdio>

#include "player/FlashPlayerScheme.h"
#include "support/Log.h"

namespace {

// The control's log lines explain a player that never starts.
int LogToStderr(int level, const wchar_t* text, int) {
    std::fprintf(stderr, "log %d: %ls\n", level, text);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    hoplib::SetLogSink(LogToStderr);
    std::setlocale(LC_ALL, "C.UTF-8");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The web engine's sandbox cannot run as root; the machines that run the tests may be root.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    }
    game::PrepareFlashPlayer();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

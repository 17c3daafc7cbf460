// Entry point of the player tests: the player's scheme is registered before the application
// object exists, then GoogleTest runs inside a QApplication on the X display in DISPLAY.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>

#include <clocale>
#include <cstdio>

#include "game/FlashPlayerScheme.h"
#include "support/Log.h"

// The web engine's own Chromium frees some objects with a smaller sized delete than it allocated
// them with when a page goes away; that is inside the system library, not in this program.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
// It also keeps some of its objects (and fontconfig's) until the process ends; two blocks those
// hold come with a stack that ends in the sanitizer's own library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\nleak:libasan.so\n";
}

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

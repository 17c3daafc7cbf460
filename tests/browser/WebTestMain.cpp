// Entry point of the tests with embedded web pages: the web engine is prepared before the
// QApplication exists. Without an X display in DISPLAY the tests that need one skip.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

#include "browser/WebEngineStart.h"

#if defined(__SANITIZE_ADDRESS__)
// The web engine's own code (a prebuilt library) frees some objects through a base of another
// size and keeps some allocations until the process ends; our code stays fully checked. Full
// stacks let the suppressions see the engine behind allocations made through other libraries.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0:fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\nleak:libudev.so\n";
}
#endif

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
    browser::PrepareWebEngine();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

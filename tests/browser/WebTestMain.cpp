// Entry point of the tests with embedded web pages: the web engine is prepared before the
// QApplication exists. Without an X display in DISPLAY the tests that need one skip.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

#include "browser/WebEngineStart.h"

#if defined(__SANITIZE_ADDRESS__)
// The web engine's own code (a prebuilt library) frees some objects through a base of another
// size and keeps allocations until the process ends, some reached only through unsymbolised
// frames; these executables therefore run without the leak check, with every other check on.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
extern "C" int __lsan_is_turned_off() {
    return 1;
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

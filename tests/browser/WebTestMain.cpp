// Entry point of the tests with embedded web pages: the web engine is prepared before the
// QApplication exists. Without an X display in DISPLAY the tests that need one skip.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

#include "browser/WebEngineStart.h"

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

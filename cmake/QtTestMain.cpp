// Entry point of the widget tests: GoogleTest runs inside a QApplication.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
#ifdef LAUNCHER_QT_TEST_OFFSCREEN
    const bool offscreen = true;
#else
    const bool offscreen = qEnvironmentVariableIsEmpty("DISPLAY");
#endif
    if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Test runs have no session bus; without this the X platform's D-Bus probe tries to start one
    // and leaks inside libdbus.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

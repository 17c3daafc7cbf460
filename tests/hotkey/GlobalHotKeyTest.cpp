#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>

#include "hotkey/GlobalHotKey.h"

// After Qt and GoogleTest: Xlib's macros would clash with their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// A second client of the X display, as another program of the desktop would be.
class OtherClient {
public:
    OtherClient() : m_display(XOpenDisplay(nullptr)) {}
    ~OtherClient() {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    KeyCode Home() const { return XKeysymToKeycode(m_display, XStringToKeysym("Home")); }
    void TypeHome() {
        XTestFakeKeyEvent(m_display, Home(), True, CurrentTime);
        XTestFakeKeyEvent(m_display, Home(), False, CurrentTime);
        XSync(m_display, False);
    }
    void GrabHome() {
        XGrabKey(m_display, Home(), 0, DefaultRootWindow(m_display), False, GrabModeAsync,
                 GrabModeAsync);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

// Runs the event loop until the count reaches want or the time is up.
int WaitForCount(const int& count, int want, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (count < want && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return count;
}

TEST(GlobalHotKey, HomePressedAnywhereReachesTheOwnerUntilReleased) {
    platform::GlobalHotKey hotKey;
    if (QGuiApplication::platformName() != "xcb") {
        EXPECT_FALSE(hotKey.Register(Qt::Key_Home));
        return;
    }
    int count = 0;
    QObject::connect(&hotKey, &platform::GlobalHotKey::Activated, [&count] { ++count; });
    ASSERT_TRUE(hotKey.Register(Qt::Key_Home));
    OtherClient keyboard;
    keyboard.TypeHome();
    EXPECT_EQ(WaitForCount(count, 1, 5000), 1);
    keyboard.TypeHome();
    EXPECT_EQ(WaitForCount(count, 2, 5000), 2);

    hotKey.Unregister();
    keyboard.TypeHome();
    EXPECT_EQ(WaitForCount(count, 3, 500), 2);
}

TEST(GlobalHotKey, AKeyAnotherProgramHoldsIsRefused) {
    if (QGuiApplication::platformName() != "xcb") {
        GTEST_SKIP() << "no X display";
    }
    OtherClient other;
    other.GrabHome();
    platform::GlobalHotKey hotKey;
    EXPECT_FALSE(hotKey.Register(Qt::Key_Home));
}

}  // namespace

/*
 * Drives the X pointer through a display connection opened in the constructor and kept for the
 * object's life. The connection sits behind a private struct, so the header needs no Xlib types.
 * Each action uses it directly, so callers check Usable first. Each action also syncs, so the
 * server has handled the events before it returns.
 */
#include "testing/FakePointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr int ConnectAttempts = 30;
constexpr int ConnectRetryMs = 100;

}  // namespace

struct FakePointer::Connection {
    Display* display = nullptr;
};

FakePointer::FakePointer() : connection_(new Connection) {
    connection_->display = XOpenDisplay(nullptr);
    // Right after a client of the display was killed, the server may turn a new connection away
    // for a moment.
    const char* displayName = std::getenv("DISPLAY");
    // Retries happen only when DISPLAY names a display: up to 30 tries 100 ms apart, about 3
    // seconds.
    for (int attempt = 0; connection_->display == nullptr && displayName != nullptr &&
                          *displayName != '\0' && attempt < ConnectAttempts;
         ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ConnectRetryMs));
        connection_->display = XOpenDisplay(nullptr);
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // A display without XTEST is closed, leaving Usable false.
    if (connection_->display != nullptr &&
        !XTestQueryExtension(connection_->display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(connection_->display);
        connection_->display = nullptr;
    }
}

FakePointer::~FakePointer() {
    if (connection_->display != nullptr) {
        XCloseDisplay(connection_->display);
    }
    delete connection_;
}

bool FakePointer::Usable() const {
    return connection_->display != nullptr;
}

void FakePointer::MoveTo(const QPoint& screenPoint) {
    // Screen -1 moves the pointer on whichever screen it is on now.
    XTestFakeMotionEvent(connection_->display, -1, screenPoint.x(), screenPoint.y(), CurrentTime);
    XSync(connection_->display, False);
}

void FakePointer::Press() {
    // Button 1 is the left button; RightClickAt and MiddleClickAt use 3 and 2.
    XTestFakeButtonEvent(connection_->display, 1, True, CurrentTime);
    XSync(connection_->display, False);
}

void FakePointer::Release() {
    XTestFakeButtonEvent(connection_->display, 1, False, CurrentTime);
    XSync(connection_->display, False);
}

void FakePointer::ClickAt(const QPoint& screenPoint) {
    MoveTo(screenPoint);
    Press();
    Release();
}

void FakePointer::RightClickAt(const QPoint& screenPoint) {
    ButtonClickAt(screenPoint, 3);
}

void FakePointer::MiddleClickAt(const QPoint& screenPoint) {
    ButtonClickAt(screenPoint, 2);
}

void FakePointer::ButtonClickAt(const QPoint& screenPoint, unsigned button) {
    MoveTo(screenPoint);
    // Press and release go out together and are synced once.
    XTestFakeButtonEvent(connection_->display, button, True, CurrentTime);
    XTestFakeButtonEvent(connection_->display, button, False, CurrentTime);
    XSync(connection_->display, False);
}

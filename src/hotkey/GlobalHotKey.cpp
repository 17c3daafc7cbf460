/*
 * Grabs one key on the X root window through Qt's X11 native interface and turns its presses into
 * the Activated signal. Register looks up the key code, grabs it once per modifier combination in
 * GrabbedModifiers, and only then installs this object as a native event filter. Unregister undoes
 * both and clears m_keycode, the value that the filter and Unregister test. The destructor calls
 * Unregister, so a registered object releases its grab when it goes.
 */
#include "hotkey/GlobalHotKey.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QKeySequence>
#include <array>
#include <cstdlib>

// After Qt: Xlib's macros would clash with Qt's names.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

// The key counts as pressed without modifiers whatever the state of Caps Lock and Num Lock.
constexpr uint16_t IgnoredModifiers = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;
// X matches the modifier state exactly, so the key is grabbed once for each combination of the two
// ignored modifiers.
constexpr std::array<uint16_t, 4> GrabbedModifiers = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                      XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Null when there is no application object or it does not run on X11.
QNativeInterface::QX11Application* X11() {
    return qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                              : nullptr;
}

// The root window of the connection's first screen.
xcb_window_t RootOf(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

}  // namespace

GlobalHotKey::GlobalHotKey(QObject* parent) : QObject(parent) {}

GlobalHotKey::~GlobalHotKey() {
    Unregister();
}

bool GlobalHotKey::Register(Qt::Key key) {
    // Releases any key grabbed earlier, so one object holds at most one key.
    Unregister();
    QNativeInterface::QX11Application* x11 = X11();
    if (x11 == nullptr || x11->display() == nullptr || x11->connection() == nullptr) {
        return false;
    }
    // The portable name of the Qt key is looked up as a keysym name; a key code of 0 means the
    // keyboard has no such key.
    const QByteArray name = QKeySequence(key).toString(QKeySequence::PortableText).toLatin1();
    const KeySym symbol = XStringToKeysym(name.constData());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(x11->display(), symbol);
    if (code == 0) {
        return false;
    }
    xcb_connection_t* connection = x11->connection();
    for (uint16_t modifiers : GrabbedModifiers) {
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(connection, 1, RootOf(connection), modifiers, code,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // The checked request waits for the server's answer, and an error such as another client's
        // grab fails the whole registration.
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            std::free(error);
            // Set before Unregister so that it releases the combinations already grabbed and then
            // clears the code again.
            m_keycode = code;
            Unregister();
            return false;
        }
    }
    m_keycode = code;
    qGuiApp->installNativeEventFilter(this);
    return true;
}

void GlobalHotKey::Unregister() {
    if (m_keycode == 0) {
        return;
    }
    if (QNativeInterface::QX11Application* x11 = X11()) {
        xcb_connection_t* connection = x11->connection();
        for (uint16_t modifiers : GrabbedModifiers) {
            xcb_ungrab_key(connection, m_keycode, RootOf(connection), modifiers);
        }
        // Sends the ungrab requests now rather than at the next flush.
        xcb_flush(connection);
    }
    if (qGuiApp != nullptr) {
        qGuiApp->removeNativeEventFilter(this);
    }
    m_keycode = 0;
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (m_keycode == 0 || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; masking it treats those like real key
    // events.
    const uint8_t type = event->response_type & 0x7F;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) {
        return false;
    }
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    // The low byte of state holds the modifier bits, and any bit left after removing the ignored
    // ones means another modifier is held. Events whose window is not the root are passed on.
    if (key->detail != m_keycode || (key->state & 0xFF & ~IgnoredModifiers) != 0 ||
        key->event != key->root) {
        return false;
    }
    // Both the press and the release of the grabbed key are consumed, but only the press emits.
    if (type == XCB_KEY_PRESS) {
        emit Activated();
    }
    return true;
}

}  // namespace platform

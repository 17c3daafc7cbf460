/*
 * Maps Qt key events onto the launcher rules' key numbers and shows every key press of the
 * application to a handler first. The handler sees the press through an event filter on the
 * application object, so it runs before the target widget and can stop delivery.
 */
#include "launcher/LauncherKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "launcherrules/LauncherRules.h"

namespace launcher {

int VirtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        return VkReturn;
    }
    if (key == Qt::Key_Escape) {
        return VkEscape;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        // F-keys keep their order: F5 is VkF1 + 4, which is VkF5.
        return VkF1 + (key - Qt::Key_F1);
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        // Qt's codes for letters and digits already equal the rules' numbers, so they pass through
        // unchanged.
        return key;
    }
    return 0;
}

bool IsDialogKey(const QKeyEvent& event) {
    const int virtualKey = VirtualKeyOf(event);
    return virtualKey == VkReturn || virtualKey == VkEscape;
}

bool CtrlOrShiftDown(const QKeyEvent& event) {
    return (event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) != 0;
}

KeyPressFilter::KeyPressFilter(Handler handler) : m_handler(std::move(handler)) {
    // Requires an application object to exist before any filter is made.
    QCoreApplication::instance()->installEventFilter(this);
}

KeyPressFilter::~KeyPressFilter() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool KeyPressFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // Only key presses sent to widgets reach the handler, and a true return stops the target
        // from seeing them.
        return m_handler(static_cast<QWidget&>(*watched), static_cast<QKeyEvent&>(*event));
    }
    return false;
}

}  // namespace launcher

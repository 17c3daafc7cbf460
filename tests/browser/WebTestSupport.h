#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QMessageBox>
#include <QVariant>
#include <QWebEnginePage>
#include <functional>

namespace webtest {

inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return condition();
}

// Runs a script in the page's own world and waits for its result (invalid after a time-out).
inline QVariant RunScript(QWebEnginePage& page, const QString& script) {
    QVariant result;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    WaitUntil([&] { return done; });
    return result;
}

// Width the page's scroll bars take from the window; 0 when it shows none.
inline int ScrollBarWidth(QWebEnginePage& page, const QString& window = "window") {
    return RunScript(page,
                     window + ".innerWidth - " + window + ".document.documentElement.clientWidth")
        .toInt();
}

inline bool AnyPopupShown() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && (qobject_cast<QMenu*>(widget) != nullptr ||
                                    qobject_cast<QMessageBox*>(widget) != nullptr)) {
            return true;
        }
    }
    return false;
}

}  // namespace webtest

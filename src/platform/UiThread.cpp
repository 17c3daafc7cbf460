/*
 * Posts work as a queued call on the application object, so it runs in that object's thread once
 * its event loop reaches it.
 */
#include "platform/UiThread.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace platform {

void RunOnUiThread(std::function<void()> work) {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
    }
}

}  // namespace platform

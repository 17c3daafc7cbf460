/*
 * Sets what the web engine reads at start-up; a sandbox setting the user has already exported is
 * left as it is.
 */
#include "browser/WebEngineStart.h"

#include <unistd.h>

#include <QCoreApplication>

namespace browser {

void PrepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
}

}  // namespace browser

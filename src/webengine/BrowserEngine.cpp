/*
 * Returns the Chromium version text that Qt WebEngine reports, as a std::string.
 */
#include "webengine/BrowserEngine.h"

#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace platform {

std::string WebEngineVersion() {
    return qWebEngineChromiumVersion();
}

}  // namespace platform

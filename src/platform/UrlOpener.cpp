#include "platform/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>
#include <atomic>

namespace platform {

namespace {

void OpenWithDesktop(const std::string& url) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

std::atomic<UrlOpenerFn> g_opener{OpenWithDesktop};

}  // namespace

void OpenUrl(const std::string& url) {
    g_opener.load()(url);
}

UrlOpenerFn SetUrlOpener(UrlOpenerFn opener) {
    return g_opener.exchange(opener != nullptr ? opener : OpenWithDesktop);
}

}  // namespace platform

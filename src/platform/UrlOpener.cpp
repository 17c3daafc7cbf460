/*
 * Routes address opening through a swappable function pointer. The default hands the address to
 * Qt's desktop services, or prints it when LAUNCHER_OPEN_URL=stderr.
 */
#include "platform/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

void OpenWithDesktop(const std::string& url) {
    const char* route = std::getenv("LAUNCHER_OPEN_URL");
    if (route != nullptr && std::strcmp(route, "stderr") == 0) {
        std::fprintf(stderr, "open\t%s\n", url.c_str());
        std::fflush(stderr);
        return;
    }
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

// The pointer is never null: it starts as OpenWithDesktop, and SetUrlOpener turns nullptr into it,
// so OpenUrl calls it without a check. It is atomic so that a swap from another thread does not
// race with a call.
std::atomic<UrlOpenerFn> g_opener{OpenWithDesktop};

}  // namespace

void OpenUrl(const std::string& url) {
    g_opener.load()(url);
}

UrlOpenerFn SetUrlOpener(UrlOpenerFn opener) {
    return g_opener.exchange(opener != nullptr ? opener : OpenWithDesktop);
}

}  // namespace platform

#pragma once

#include <string>

namespace platform {

// Opens an address with the desktop's handler. With LAUNCHER_OPEN_URL=stderr nothing is opened: one
// line "open<TAB>address" goes to standard error. Tests replace the opener to record the calls.
using UrlOpenerFn = void (*)(const std::string& url);

void OpenUrl(const std::string& url);
// Installs another opener; nullptr restores the desktop's. Returns the previous one.
UrlOpenerFn SetUrlOpener(UrlOpenerFn opener);

}  // namespace platform

#pragma once

#include <QImage>

#include "settings/LauncherConfig.h"

namespace app {

// The one application object: reads the package and the settings and runs the client.
class LauncherApp {
public:
    LauncherApp() = default;
    explicit LauncherApp(settings::ShowMessageFn showMessage) : m_config(std::move(showMessage)) {}

    // The start routine; false when start-up failed (its message has been shown).
    bool InitInstance();

    const settings::LauncherConfig& Config() const { return m_config; }
    const QImage& MainBitmap() const { return m_mainBitmap; }

private:
    settings::LauncherConfig m_config;
    QImage m_mainBitmap;
};

}  // namespace app

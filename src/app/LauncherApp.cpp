#include "app/LauncherApp.h"

namespace app {

bool LauncherApp::InitInstance() {
    if (!m_config.OpenPackage() || !m_config.LoadIniFromPackage("config/cg.txt") ||
        !m_config.LoadSettings()) {
        return false;
    }
    return m_config.LoadPackageBitmap("config/main1.png", m_mainBitmap);
}

}  // namespace app

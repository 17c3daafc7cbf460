#include "testing/NotificationArea.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace testsupport {
namespace {

constexpr char TrayerPath[] = "/usr/bin/trayer";
// The panel claims the notification area selection shortly after it starts.
constexpr int PanelStartMs = 1000;

}  // namespace

bool NotificationArea::Available() {
    return std::filesystem::exists(TrayerPath);
}

NotificationArea::NotificationArea()
    : m_panel(TrayerPath, {"--edge", "bottom", "--align", "left", "--widthtype", "pixel", "--width",
                           "48", "--heighttype", "pixel", "--height", "48", "--expand", "false"}) {
    if (m_panel.Started()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(PanelStartMs));
    }
}

}  // namespace testsupport

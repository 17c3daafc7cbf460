/*
 * Starts the client again as a detached process. An empty path or a failed start is logged and
 * reported as false, never retried.
 */
#include "gamelogic/Relaunch.h"

#include "desktop/DetachedProcess.h"
#include "platform/ExecutablePath.h"
#include "support/Log.h"

namespace game {

bool Relaunch(const std::string& executablePath) {
    if (executablePath.empty() || !platform::StartDetached(executablePath, {})) {
        hoplib::Log(3, L"relaunch: the client could not be started again");
        return false;
    }
    return true;
}

bool Relaunch() {
    return Relaunch(platform::ExecutablePath());
}

}  // namespace game

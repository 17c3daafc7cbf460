/*
 * Picks the caption of the close question and turns the answer into the steps that follow it.
 */
#include "gamelogic/ClosePrompt.h"

#include <filesystem>

namespace game {

std::string ClosePromptCaption(const std::string& initname, const std::string& executablePath) {
    if (!initname.empty()) {
        return initname;
    }
    // "/opt/game/Client.exe" gives "Client"; an empty path gives an empty caption.
    return std::filesystem::path(executablePath).stem().string();
}

CloseSteps DecideClose(bool answeredOk, CloseOrigin origin, bool moviePlaying) {
    CloseSteps steps;
    if (!answeredOk) {
        return steps;
    }
    // On OK, relaunch and endDialog are always set; the movie is stopped only for a close from the
    // window while it plays.
    steps.stopMovie = origin == CloseOrigin::Window && moviePlaying;
    steps.relaunch = true;
    steps.endDialog = true;
    return steps;
}

}  // namespace game

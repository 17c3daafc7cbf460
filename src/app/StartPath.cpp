/*
 * Picks how the client starts from the length of the firstUrl setting and from the command line:
 * the game with an address given directly or taken from the first argument that is not a switch,
 * or else the launcher.
 */
#include "app/StartPath.h"

namespace app {

namespace {

bool IsSwitch(const std::string& argument) {
    return !argument.empty() && (argument[0] == '/' || argument[0] == '-');
}

}  // namespace

StartPath ChooseStartPath(const std::string& firstUrl, const std::vector<std::string>& arguments) {
    StartPath path;
    if (firstUrl.size() >= 2) {
        path.kind = StartPathKind::Game;
        path.address = firstUrl;
        return path;
    }
    if (firstUrl.size() == 1) {
        for (size_t i = 1; i < arguments.size(); ++i) {
            if (!IsSwitch(arguments[i])) {
                // A first non-switch argument that is empty stops the search and leaves the
                // launcher path, e.g. {program, "/x", "", "page"} gives Launcher.
                if (!arguments[i].empty()) {
                    path.kind = StartPathKind::Game;
                    path.address = arguments[i];
                }
                break;
            }
        }
        return path;
    }
    path.startHidden = arguments.size() >= 2 && arguments[1] == "/autorun";
    return path;
}

}  // namespace app

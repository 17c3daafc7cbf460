#pragma once

#include <string>
#include <vector>

namespace app {

enum class StartPathKind { Game, Launcher };

struct StartPath {
    StartPathKind kind = StartPathKind::Launcher;
    // The game page address when kind is Game.
    std::string address;
    // "/autorun" was given: the launcher starts hidden in the notification area.
    bool startHidden = false;
};

// Chooses how the client starts from the firstUrl setting and the command line (arguments[0] is
// the program): an address of two bytes or more goes straight to the game; one byte takes the
// address from the first argument that is not a switch, if any; empty shows the launcher, hidden
// when the only argument is exactly "/autorun".
StartPath ChooseStartPath(const std::string& firstUrl, const std::vector<std::string>& arguments);

}  // namespace app

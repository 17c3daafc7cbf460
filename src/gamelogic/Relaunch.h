#pragma once

#include <string>

namespace game {

// Starts a new copy of the client without waiting for it: the executable itself, with no argument
// and no shell, so that the new copy opens with its launcher. false when it did not start (the
// caller closes the game window all the same).
bool Relaunch(const std::string& executablePath);
// The running client.
bool Relaunch();

}  // namespace game

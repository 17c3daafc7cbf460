#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts a program (argv[0] is its path) without waiting for it; it inherits the environment and
// the standard streams. False when it cannot be started.
bool StartProcess(const std::vector<std::string>& argv);

// Starts a program in a session of its own, its standard streams on /dev/null, so that it
// outlives this process and its terminal. False when it cannot be started.
bool StartDetached(const std::vector<std::string>& argv);

}  // namespace platform

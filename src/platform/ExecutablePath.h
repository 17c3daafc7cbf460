#pragma once

#include <string>

namespace platform {

// Full path of the running executable; empty when it cannot be read.
std::string ExecutablePath();

}  // namespace platform

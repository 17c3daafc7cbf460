#pragma once

#include <string>

namespace platform {

// Version text of the embedded web engine (the Chromium release inside Qt WebEngine), "102.0..."
std::string WebEngineVersion();

}  // namespace platform

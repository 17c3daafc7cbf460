#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts program with arguments as a process of its own that outlives the caller, with the
// caller's environment and current folder; no shell is involved. Does not wait. false when it
// could not be started.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace platform

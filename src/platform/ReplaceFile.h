#pragma once

#include <string>

namespace platform {

// Writes text to a temporary file beside path and renames it over path, creating the folder:
// a reader sees the old file or the new one, never half of it. False when any step failed (the
// old file then stays as it was).
bool ReplaceFile(const std::string& path, const std::string& text);

}  // namespace platform

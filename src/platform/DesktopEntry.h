#pragma once

#include <string>

namespace platform {

// The program a .desktop launcher file starts: the first word of its Exec line, unquoted. Empty
// when the file cannot be read or has no Exec line.
std::string DesktopEntryTarget(const std::string& entryPath);

// Writes a launcher file (Type=Application) that starts target; the display name is the file's
// name without ".desktop". False when it cannot be written.
bool WriteDesktopEntry(const std::string& target, const std::string& entryPath);

}  // namespace platform

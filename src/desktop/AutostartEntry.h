#pragma once

#include <string>
#include <vector>

namespace platform {

// The desktop's autostart folder: autostart in the XDG config folder.
std::string AutostartDir();

// The Exec line of a desktop entry starting program with arguments: the program always, and every
// argument holding more than plain characters, quoted and escaped, so that no character of a path
// can change what runs.
std::string DesktopExecLine(const std::string& program, const std::vector<std::string>& arguments);

// Writes dir/<name>.desktop starting program with arguments at log-in. false when it cannot be
// written.
bool WriteAutostartEntry(const std::string& dir, const std::string& name,
                         const std::string& program, const std::vector<std::string>& arguments);

// Removes dir/<name>.desktop; true when it is gone (or was never there).
bool RemoveAutostartEntry(const std::string& dir, const std::string& name);

std::string AutostartEntryPath(const std::string& dir, const std::string& name);

}  // namespace platform

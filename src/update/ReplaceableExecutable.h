#pragma once

#include <string>

namespace update {

// Whether this user can move a new file over the executable: its folder must take a new entry
// under the executable's name (writable and searchable, and for a sticky folder one of the two
// owned by the user). Logs "self-update skipped: FOLDER is not writable" when it cannot, so that
// an installed or read-only client never downloads an update it cannot put in place.
bool CanReplaceExecutable(const std::string& executablePath);

}  // namespace update

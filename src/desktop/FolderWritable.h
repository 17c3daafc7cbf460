#pragma once

#include <string>

namespace platform {

// The current user may create files in the folder.
bool FolderWritable(const std::string& folder);

}  // namespace platform

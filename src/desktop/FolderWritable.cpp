/*
 * Asks access for write and search permission on the folder, using the real user's credentials.
 */
#include "desktop/FolderWritable.h"

#include <unistd.h>

namespace platform {

bool FolderWritable(const std::string& folder) {
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace platform

/*
 * Replaces a file's whole contents by writing a temporary file beside it and renaming that over
 * the target.
 */
#include "platform/ReplaceFile.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

bool ReplaceFile(const std::string& path, const std::string& text) {
    std::error_code error;
    // A folder that cannot be made is not checked here; the write below then fails instead.
    fs::create_directories(fs::path(path).parent_path(), error);
    // The temporary is named per process, e.g. registry.ini.tmp1234, and sits in the same folder
    // so the rename stays on one file system.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace platform

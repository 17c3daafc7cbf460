/*
 * Makes seeded byte patterns, where byte i is (i * 131 + seed) % 251. Also lists every
 * non-directory entry below a folder, recursively, as relative names without touching the files.
 */
#include "FaultTestFiles.h"

namespace service::testing {

std::string PatternBytes(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + static_cast<size_t>(seed)) % 251);
    }
    return bytes;
}

std::vector<std::string> FilesBelow(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) {
            names.push_back(entry.path().lexically_relative(folder).string());
        }
    }
    return names;
}

}  // namespace service::testing

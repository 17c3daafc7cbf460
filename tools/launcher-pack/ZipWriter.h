#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pack {

struct ZipInput {
    std::string name;  // '/' separators
    std::string bytes;
    bool deflate = true;
};

// Builds a ZIP archive in memory; offsets count from the archive's own start. Empty on failure,
// with the reason in error.
std::string WriteZip(const std::vector<ZipInput>& entries, std::string& error);

// Every regular file below folder, named by its relative path, sorted by name.
std::vector<ZipInput> CollectFolder(const std::string& folder, std::string& error);

}  // namespace pack

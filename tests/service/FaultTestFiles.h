#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace service::testing {

// size bytes of a pattern that differs with seed, so a file mixed up with another shows.
std::string PatternBytes(size_t size, int seed);

// Every file below folder, as names relative to it. Lexical names only: the cache writer may
// rename a file away while the folder is listed.
std::vector<std::string> FilesBelow(const std::filesystem::path& folder);

}  // namespace service::testing

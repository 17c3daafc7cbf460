#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace content {

struct DictionaryEntry {
    std::string name;  // relative, '/' separators
    int32_t hash = 0;
};

// FileHash of every regular file below root (hashed-suffix list already set), sorted by name.
// Names in skipNames are left out; names too long for the dictionary are reported and left out.
// Progress goes to standard error on large trees.
std::vector<DictionaryEntry> HashTree(const std::filesystem::path& root,
                                      const std::set<std::string>& skipNames, std::string& error);

// The dictionary file's bytes.
std::string DictionaryFile(const std::vector<DictionaryEntry>& entries);

}  // namespace content

#pragma once

#include <optional>
#include <string>

namespace platform {

// One INI file on disk read and changed one value at a time (UTF-8). Every change rewrites the
// file through a temporary file of this process, so a failed write never leaves half a file
// behind and two clients writing at once never share a temporary file.
class IniValueFile {
public:
    explicit IniValueFile(std::string path) : m_path(std::move(path)) {}

    const std::string& Path() const { return m_path; }

    // True when the file is missing (an empty store) or can be read.
    bool Readable() const;
    // The value, or nothing when the file, the section or the key is missing.
    std::optional<std::string> Read(const std::string& section, const std::string& key) const;
    // Creates the file and its folders when needed.
    bool Write(const std::string& section, const std::string& key, const std::string& value);
    // Removes the key, its section when that becomes empty and the file when nothing is left.
    bool Remove(const std::string& section, const std::string& key);

private:
    std::string m_path;
};

}  // namespace platform

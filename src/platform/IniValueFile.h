#pragma once

#include <optional>
#include <string>

#include "platform/RegistryStore.h"

namespace platform {

// One INI file on disk read and changed one value at a time (UTF-8). Every change rewrites the
// file through a temporary file, so a failed write never leaves half a file behind.
class IniValueFile {
public:
    explicit IniValueFile(std::string path) : m_path(std::move(path)) {}

    const std::string& Path() const { return m_path; }

    // The value, or nothing when the file, the section or the key is missing.
    std::optional<std::string> Read(const std::string& section, const std::string& key) const;
    // Creates the file and its folders when needed.
    bool Write(const std::string& section, const std::string& key, const std::string& value);
    // Removes the key, its section when that becomes empty and the file when nothing is left.
    bool Remove(const std::string& section, const std::string& key);

private:
    std::string m_path;
};

// The INI-backed stand-in of the per-user registry is the file of RegistryStorePath(): sections
// are the key paths ("HKEY_CURRENT_USER\Software\..."), keys the value names.
constexpr char CurrentUserRunKey[] =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

}  // namespace platform

#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The INI file that stands in for the per-user registry: one section per key (the key path below
// the user's hive as the section name), one value per entry.
// $XDG_CONFIG_HOME/launcher/registry.ini.
std::string RegistryStorePath();

// The key of the programs started with the user's session.
constexpr char CurrentUserRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// One key of the store, created when it is opened.
class RegistryKey {
public:
    // Creates the store's folder when missing; false when the store cannot be read or its folder
    // cannot be made.
    bool Create(const std::string& keyPath);
    // Writes the value under the key (the whole store is rewritten atomically); false on failure.
    bool SetDword(const std::string& name, uint32_t value);
    std::optional<uint32_t> GetDword(const std::string& name) const;

private:
    std::string m_keyPath;
    bool m_open = false;
};

}  // namespace platform

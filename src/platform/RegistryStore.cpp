/*
 * Emulates registry keys on top of one INI file. A RegistryKey remembers a key path to use as its
 * section name, and each get or set opens the file afresh through IniValueFile. Apart from the
 * path and the open flag, it holds no state.
 */
#include "platform/RegistryStore.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/IniValueFile.h"
#include "platform/XdgFolders.h"

namespace platform {

std::string RegistryStorePath() {
    return ConfigHome() + "/launcher/registry.ini";
}

bool RegistryKey::Create(const std::string& keyPath) {
    // The flag is cleared first, so a failed Create leaves the key closed even if an earlier
    // Create succeeded.
    m_open = false;
    std::error_code code;
    std::filesystem::create_directories(std::filesystem::path(RegistryStorePath()).parent_path(),
                                        code);
    if (code || !IniValueFile(RegistryStorePath()).Readable()) {
        return false;
    }
    // Nothing is written yet; the section appears with its first value.
    m_keyPath = keyPath;
    m_open = true;
    return true;
}

bool RegistryKey::SetDword(const std::string& name, uint32_t value) {
    return m_open &&
           IniValueFile(RegistryStorePath()).Write(m_keyPath, name, std::to_string(value));
}

std::optional<uint32_t> RegistryKey::GetDword(const std::string& name) const {
    if (!m_open) {
        return std::nullopt;
    }
    const std::optional<std::string> text = IniValueFile(RegistryStorePath()).Read(m_keyPath, name);
    if (!text) {
        return std::nullopt;
    }
    // The text is parsed as decimal, so "42" gives 42, and text that is not a number reads as 0.
    return static_cast<uint32_t>(std::strtoul(text->c_str(), nullptr, 10));
}

}  // namespace platform

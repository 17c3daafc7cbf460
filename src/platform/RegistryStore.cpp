#include "platform/RegistryStore.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/XdgFolders.h"

namespace platform {

namespace {

struct Section {
    std::string name;
    std::vector<std::string> lines;  // "name=value", in file order
};

bool ReadStore(const std::string& path, std::vector<Section>& sections) {
    std::error_code code;
    if (!std::filesystem::exists(path, code)) {
        return !code;
    }
    std::ifstream file(path);
    if (!file) {
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            sections.push_back({line.substr(1, line.size() - 2), {}});
        } else if (!line.empty() && !sections.empty()) {
            sections.back().lines.push_back(line);
        }
    }
    return true;
}

bool WriteStore(const std::string& path, const std::vector<Section>& sections) {
    std::ostringstream text;
    for (const Section& section : sections) {
        text << '[' << section.name << "]\n";
        for (const std::string& line : section.lines) {
            text << line << '\n';
        }
        text << '\n';
    }
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text.str();
        if (!file.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

Section* FindSection(std::vector<Section>& sections, const std::string& name) {
    for (Section& section : sections) {
        if (section.name == name) {
            return &section;
        }
    }
    return nullptr;
}

}  // namespace

std::string RegistryStorePath() {
    return ConfigHome() + "/launcher/registry.ini";
}

bool RegistryKey::Create(const std::string& keyPath) {
    m_open = false;
    std::error_code code;
    std::filesystem::create_directories(std::filesystem::path(RegistryStorePath()).parent_path(),
                                        code);
    std::vector<Section> sections;
    if (code || !ReadStore(RegistryStorePath(), sections)) {
        return false;
    }
    m_keyPath = keyPath;
    m_open = true;
    return true;
}

bool RegistryKey::SetDword(const std::string& name, uint32_t value) {
    std::vector<Section> sections;
    if (!m_open || !ReadStore(RegistryStorePath(), sections)) {
        return false;
    }
    Section* section = FindSection(sections, m_keyPath);
    if (section == nullptr) {
        sections.push_back({m_keyPath, {}});
        section = &sections.back();
    }
    const std::string line = name + "=" + std::to_string(value);
    bool replaced = false;
    for (std::string& existing : section->lines) {
        if (existing.compare(0, name.size() + 1, name + "=") == 0) {
            existing = line;
            replaced = true;
        }
    }
    if (!replaced) {
        section->lines.push_back(line);
    }
    return WriteStore(RegistryStorePath(), sections);
}

std::optional<uint32_t> RegistryKey::GetDword(const std::string& name) const {
    std::vector<Section> sections;
    if (!m_open || !ReadStore(RegistryStorePath(), sections)) {
        return std::nullopt;
    }
    Section* section = FindSection(sections, m_keyPath);
    if (section == nullptr) {
        return std::nullopt;
    }
    for (const std::string& line : section->lines) {
        if (line.compare(0, name.size() + 1, name + "=") == 0) {
            return static_cast<uint32_t>(std::strtoul(line.c_str() + name.size() + 1, nullptr, 10));
        }
    }
    return std::nullopt;
}

}  // namespace platform

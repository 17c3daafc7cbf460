#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "support/Utf8.h"

namespace service::testing {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "svc-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }
    // The folder as a wide path ending with a separator, as the cache folder is passed around.
    std::wstring WideFolder() const { return hoplib::string::Utf8ToWide(m_path.string() + "/"); }

private:
    std::filesystem::path m_path;
};

inline std::wstring Wide(const std::filesystem::path& path) {
    return hoplib::string::Utf8ToWide(path.string());
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace service::testing

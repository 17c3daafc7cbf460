#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ZipWriter.h"

namespace testpkg {

// A fresh folder below the system temp folder, removed at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Zip of the entries, deflated.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries);

// A copy of a real ELF executable with the bytes appended; returns its path.
std::string ExecutableWith(const TempDir& dir, const std::string& appended,
                           const std::string& name = "client");

// Records the message boxes a config shows.
struct Messages {
    std::vector<std::pair<std::string, std::string>> shown;  // (text, title)
    auto Recorder() {
        return [this](const std::string& text, const std::string& title) {
            shown.emplace_back(text, title);
        };
    }
};

}  // namespace testpkg

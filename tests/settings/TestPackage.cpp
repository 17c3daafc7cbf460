/*
 * Builds package fixtures on disk: unique temporary folders, in-memory zips, and executables with
 * bytes appended at their end.
 */
#include "TestPackage.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace testpkg {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // The process id and a shared counter keep folder names apart between test processes and
    // between several folders in one process.
    static std::atomic<int> counter{0};
    m_path = fs::temp_directory_path() /
             ("launcher-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(m_path);
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code code;
    fs::remove_all(m_path, code);
}

std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<pack::ZipInput> inputs;
    for (const auto& [name, bytes] : entries) {
        inputs.push_back({name, bytes, true});
    }
    std::string error;
    std::string zip = pack::WriteZip(inputs, error);
    // An empty zip means the writer failed, and throwing stops the test with the writer's error
    // text.
    if (zip.empty()) {
        throw std::runtime_error("cannot build a zip: " + error);
    }
    return zip;
}

std::string ExecutableWith(const TempDir& dir, const std::string& appended,
                           const std::string& name) {
    fs::path path = dir.Path() / name;
    fs::copy_file("/bin/true", path, fs::copy_options::overwrite_existing);
    // Append mode puts the bytes after the copied program and leaves the executable part
    // unchanged.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(appended.data(), static_cast<std::streamsize>(appended.size()));
    return path.string();
}

}  // namespace testpkg

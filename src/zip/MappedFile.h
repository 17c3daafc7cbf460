#pragma once

#include <cstddef>
#include <string>

namespace settings {

enum class MapResult {
    Mapped,
    OpenFailed,     // missing, unreadable or not a regular file
    MappingFailed,  // the system refuses to map it (an empty file among others)
    ViewFailed,     // no room for a view of it in the address space
};

// A whole file mapped read-only; unmapped and closed on destruction.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    MapResult Open(const std::string& path);

    const unsigned char* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    bool IsOpen() const { return m_fd >= 0; }

private:
    void Reset();

    int m_fd = -1;
    const unsigned char* m_data = nullptr;
    size_t m_size = 0;
};

}  // namespace settings

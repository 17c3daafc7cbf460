#pragma once

#include <cstddef>
#include <string>

namespace settings {

// A whole file mapped read-only; unmapped and closed on destruction.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // false when the file cannot be opened or mapped.
    bool Open(const std::string& path);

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

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace settings {

// Bounds-checked integer reads from an executable file image; nullopt when a field lies
// (even partly) outside the file.
class PackageImageReader {
public:
    PackageImageReader(const unsigned char* file, size_t size, bool bigEndian = false)
        : m_file(file), m_size(size), m_bigEndian(bigEndian) {}

    size_t Size() const { return m_size; }

    std::optional<uint64_t> Read(uint64_t offset, unsigned bytes) const {
        if (offset > m_size || bytes > m_size - offset) {
            return std::nullopt;
        }
        uint64_t value = 0;
        for (unsigned i = 0; i < bytes; ++i) {
            const unsigned shift = 8 * (m_bigEndian ? bytes - 1 - i : i);
            value |= uint64_t{m_file[offset + i]} << shift;
        }
        return value;
    }

private:
    const unsigned char* m_file;
    size_t m_size;
    bool m_bigEndian;
};

}  // namespace settings

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace settings {

// The archive bytes in memory. Every read is cut at the end of the source; nothing is written.
class ZipSource {
public:
    ZipSource(const unsigned char* data, uint64_t length) : m_data(data), m_length(length) {}

    uint64_t Length() const { return m_length; }

    // Copies up to count bytes from position; returns how many were inside the source.
    size_t Read(uint64_t position, void* out, size_t count) const;

    // The bytes from position, at most count of them, as far as the source reaches.
    std::span<const unsigned char> View(uint64_t position, size_t count) const;

    // true when all count bytes from position were inside the source and copied.
    bool ReadExact(uint64_t position, void* out, size_t count) const {
        return Read(position, out, count) == count;
    }

private:
    const unsigned char* m_data;
    uint64_t m_length;
};

// Little-endian fields decoded one after the other from bytes already read.
class ZipFieldCursor {
public:
    explicit ZipFieldCursor(const unsigned char* bytes) : m_bytes(bytes) {}

    uint8_t Next8() { return *m_bytes++; }
    uint16_t Next16();
    uint32_t Next32();

private:
    const unsigned char* m_bytes;
};

}  // namespace settings

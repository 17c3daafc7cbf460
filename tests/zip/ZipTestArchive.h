#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace settings::test {

constexpr uint16_t Stored = 0;
constexpr uint16_t Deflated = 8;

struct ZipTestEntry {
    std::string name{};
    std::string content{};
    uint16_t method = Deflated;
    uint32_t dosDateTime = 0x58AF6DAF;  // 2024-05-15 13:45:30
    uint32_t externalAttributes = 0;
    std::string localExtra{};
    std::string centralExtra{};
};

// A ZIP archive written byte by byte, with the positions of its records for later patching.
struct ZipTestArchive {
    std::string bytes;
    std::vector<size_t> localHeaders;
    std::vector<size_t> centralHeaders;
    size_t endRecord = 0;
};

// offsetBase is added to every offset stored in the archive (bytes that will stand in front).
ZipTestArchive BuildZip(const std::vector<ZipTestEntry>& entries, uint32_t offsetBase = 0,
                        const std::string& comment = "");

std::string DeflateRaw(const std::string& content);

void Put16(std::string& bytes, size_t position, uint16_t value);
void Put32(std::string& bytes, size_t position, uint32_t value);

// A "UT" extra block with the given flags and times.
std::string UnixTimeExtra(uint8_t flags, const std::vector<int32_t>& times);

// Compressible text of the given length that is not a single repeated pattern.
std::string SampleText(size_t length);

// A heap block of exactly the bytes' size, so the sanitizer flags any read past the end.
class ExactBuffer {
public:
    explicit ExactBuffer(const std::string& bytes);
    const unsigned char* Data() const { return m_data.get(); }
    uint32_t Size() const { return m_size; }

private:
    std::unique_ptr<unsigned char[]> m_data;
    uint32_t m_size;
};

}  // namespace settings::test

#pragma once

#include <cstddef>
#include <cstdint>

namespace service {

// zlib's crc32 (ISO-HDLC CRC-32, reflected polynomial 0xEDB88320, pre- and post-inverted): the
// CRC of data continued from crc, with crc 0 for a fresh start. Gives exactly zlib's values;
// long buffers are folded with carry-less multiplication where the processor has it.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size);

}  // namespace service

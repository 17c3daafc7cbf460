#pragma once

#include <cstdint>

namespace game {

// Results of a stream read, with the values the player's loader expects.
using StreamResult = int32_t;
constexpr StreamResult StreamOk = 0;
constexpr StreamResult StreamFalse = 1;

// A movie held in memory, read the way the player loads a movie from a stream: the four bytes
// "fUfU", the movie length (32-bit little-endian), then the movie bytes. The bytes are not owned
// and must outlive the loading.
class FlashMemoryStream {
public:
    FlashMemoryStream(const unsigned char* data, uint32_t length)
        : m_data(data), m_length(length) {}

    // Reads up to count bytes. The header arrives as two reads of 4 bytes (their count is not
    // reported); data reads report what they copied and return StreamFalse once nothing is left.
    StreamResult Read(void* buffer, uint32_t count, uint32_t* countRead);

private:
    static constexpr uint32_t HeaderMagic = 0x55665566;
    static constexpr uint32_t HeaderBytes = 8;

    const unsigned char* m_data;
    uint32_t m_length;
    uint32_t m_position = 0;
};

}  // namespace game

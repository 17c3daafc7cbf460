/*
 * Checks LooksLikeFlashMovie against headers built by Header: three signature bytes, version byte
 * 0x0b and a 32-bit length, followed by filler bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "gamelogic/MovieSignature.h"

using namespace game;

namespace {

// The length goes low byte first, so 20 becomes 14 00 00 00 in hex and the header is 8 bytes long.
std::string Header(const std::string& signature, uint32_t length) {
    std::string header = signature + "\x0b";
    for (int shift = 0; shift < 32; shift += 8) {
        header += static_cast<char>((length >> shift) & 0xFF);
    }
    return header;
}

// A plain FWS movie must fit in the bytes given (8 + 12 = 20 passes, 21 fails). CWS and ZWS may
// claim more or fewer bytes, yet never less than the 8-byte header or above MaxMovieBytes. The
// signature is case-sensitive.
TEST(LooksLikeFlashMovie, SignatureAndLength) {
    const struct {
        const char* what;
        std::string bytes;
        bool movie;
    } cases[] = {
        {"plain, exact length", Header("FWS", 20) + std::string(12, 'b'), true},
        {"plain, trailing bytes", Header("FWS", 20) + std::string(30, 'b'), true},
        {"plain, longer than the bytes", Header("FWS", 21) + std::string(12, 'b'), false},
        {"zlib, unpacked length larger", Header("CWS", 5000) + std::string(40, 'z'), true},
        {"zlib, tiny movie grown by packing", Header("CWS", 30) + std::string(40, 'z'), true},
        {"LZMA", Header("ZWS", 5000) + std::string(40, 'z'), true},
        {"length below the header", Header("CWS", 7) + std::string(40, 'z'), false},
        {"length beyond any movie", Header("CWS", MaxMovieBytes + 1) + "zz", false},
        {"other signature", Header("GWS", 20) + std::string(12, 'b'), false},
        {"lower case", Header("fws", 20) + std::string(12, 'b'), false},
        {"only the signature", "FWS", false},
        {"empty", "", false},
        {"a page", "<!DOCTYPE html><html></html>", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LooksLikeFlashMovie(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                      c.bytes.size()),
                  c.movie)
            << c.what;
    }
    // A null pointer is refused even with a size of 20.
    EXPECT_FALSE(LooksLikeFlashMovie(nullptr, 20));
}

}  // namespace

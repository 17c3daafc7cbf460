/*
 * Checks both block decryption routines against a reference: OpenSSL's EVP AES-ECB decryption in
 * one call, with byte i then XOR-ed with mask block byte i % 16. The suite is parameterised by a
 * function pointer and runs once for each routine, named after its index. A routine takes the key
 * as a span, a source pointer, a byte count and a destination. It returns false when it refuses to
 * run, and in that case it writes nothing.
 */
#include "moviecipher/MovieBlockDecryption.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <vector>

#include "moviecipher/GameMovieMask.h"

namespace service {
namespace {

using Bytes = std::vector<unsigned char>;
using BlockDecryption = bool (*)(std::span<const unsigned char>, const unsigned char*, int,
                                 unsigned char*);

// Each byte is the low eight bits of one generator output. The generator's seed is set by the
// caller, so the data are the same on every run.
Bytes RandomBytes(size_t size, std::mt19937& generator) {
    Bytes bytes(size);
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(generator());
    }
    return bytes;
}

// OpenSSL's AES-ECB decryption in one call, then the mask block XOR-ed onto every block.
Bytes Reference(const Bytes& key, const Bytes& cipherText) {
    // Picks the cipher from the key length; any length other than 16 or 24 falls to AES-256. The
    // tests pass only 16, 24 or 32.
    const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_ecb()
                               : key.size() == 24 ? EVP_aes_192_ecb()
                                                  : EVP_aes_256_ecb();
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(context, cipher, nullptr, key.data(), nullptr);
    // With padding off and counts that are whole blocks, the single update writes all count bytes,
    // so no final call is needed.
    EVP_CIPHER_CTX_set_padding(context, 0);
    Bytes plain(cipherText.size());
    int written = 0;
    EVP_DecryptUpdate(context, plain.data(), &written, cipherText.data(),
                      static_cast<int>(cipherText.size()));
    EVP_CIPHER_CTX_free(context);
    // Mask byte i % 16 on every position is the same as XOR-ing the 16-byte mask block onto each
    // block.
    for (size_t i = 0; i < plain.size(); ++i) {
        plain[i] ^= GameMovieMaskBlock()[i % 16];
    }
    return plain;
}

class MovieBlockDecryptionTest : public testing::TestWithParam<BlockDecryption> {};

// Every key length, block counts around the eight blocks deciphered together and the pieces of
// the OpenSSL path, into another buffer and in place.
TEST_P(MovieBlockDecryptionTest, MatchesOpenSslThenMask) {
    std::mt19937 generator(20261217);
    for (size_t keyBytes : {16u, 24u, 32u}) {
        Bytes key = RandomBytes(keyBytes, generator);
        // Counts are in bytes and always whole blocks. Zero checks that an empty input is accepted
        // and gives an empty output.
        for (size_t count : {0u, 16u, 7 * 16u, 8 * 16u, 9 * 16u, 8192u + 48u, 3 * 8192u + 80u}) {
            Bytes source = RandomBytes(count, generator);
            Bytes expected = Reference(key, source);
            Bytes apart(count);
            // With a valid key, only a processor without AES instructions makes the first call
            // fail, so the test skips rather than fails. A refusal after that point in place is an
            // error.
            if (!GetParam()(key, source.data(), static_cast<int>(count), apart.data())) {
                GTEST_SKIP() << "this processor has no AES instructions";
            }
            EXPECT_EQ(apart, expected) << keyBytes << "/" << count;
            // Decrypting with the source as the destination must give the same bytes as decrypting
            // into a separate buffer.
            ASSERT_TRUE(GetParam()(key, source.data(), static_cast<int>(count), source.data()));
            EXPECT_EQ(source, expected) << "in place " << keyBytes << "/" << count;
        }
    }
}

TEST_P(MovieBlockDecryptionTest, KeysOfOtherLengthsAreRefused) {
    Bytes source(64, 7);
    Bytes out(64, 0);
    // Lengths around the valid ones, plus zero and one far larger, must all be refused.
    for (size_t keyBytes : {0u, 15u, 20u, 33u, 300u}) {
        Bytes key(keyBytes, 1);
        EXPECT_FALSE(GetParam()(key, source.data(), 64, out.data())) << keyBytes;
    }
    // The destination is still all zero, so a refused key leads to no partial write.
    EXPECT_EQ(out, Bytes(64, 0));
}

INSTANTIATE_TEST_SUITE_P(BothWays, MovieBlockDecryptionTest,
                         testing::Values(&DecryptMovieBlocksWithAesInstructions,
                                         &DecryptMovieBlocksWithOpenSsl),
                         [](const testing::TestParamInfo<BlockDecryption>& info) {
                             return info.index == 0 ? "AesInstructions" : "OpenSsl";
                         });

}  // namespace
}  // namespace service

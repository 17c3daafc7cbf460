/*
 * Tests the game movie cipher, as the tests show it. Decryption runs AES-ECB over the whole
 * 16-byte blocks. It then XORs every whole 4-byte word, including words in a tail shorter than a
 * block, with GameMovieMask. Any last one to three bytes are copied unchanged, and encryption
 * undoes the same steps. Masked builds the expected output from known AES results: standard test
 * vectors, or a block repeated, whose plain form is known for any length. The calls return the
 * byte count on success and -1 for a missing pointer or a key that is not 16, 24 or 32 bytes.
 */
#include "moviecipher/GameMovieCipher.h"
#include "moviecipher/GameMovieMask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace service {
namespace {

using Bytes = std::vector<unsigned char>;

// Reads two hex digits per byte. The i + 1 bound drops a lone trailing digit rather than reading
// past the end.
Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// What DecryptGameMovie gives for plain AES output: its whole words XOR-ed with the mask.
Bytes Masked(Bytes bytes) {
    // Only whole words are masked. Word i uses mask word i % 4, and byte b of the word takes bits
    // 8b to 8b+7, low byte first. For example, bytes 20 to 23 form word 5 and take
    // GameMovieMask[1].
    for (size_t i = 0; i < bytes.size() / 4; ++i) {
        for (size_t b = 0; b < 4; ++b) {
            bytes[4 * i + b] ^= static_cast<unsigned char>(GameMovieMask[i % 4] >> (8 * b));
        }
    }
    return bytes;
}

// Sizes the destination to the source and calls the overload that takes the key as bytes,
// returning the count it reports.
int Decrypt(const Bytes& source, const Bytes& key, Bytes& destination) {
    destination.assign(source.size(), 0);
    return DecryptGameMovie(source.data(), static_cast<int>(source.size()), key,
                            destination.data());
}

struct Vector {
    const char* name;
    const char* key;
    const char* plain;
    const char* cipher;
};

// FIPS-197 appendix C (and the appendix B example), then SP 800-38A ECB for keys without a zero
// byte, which can also pass as key text.
const Vector Vectors[] = {
    {"FIPS-197 C.1", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"FIPS-197 C.2", "000102030405060708090a0b0c0d0e0f1011121314151617",
     "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"FIPS-197 C.3", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"FIPS-197 B", "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
    {"SP800-38A F.1.3", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "6bc1bee22e409f96e93d7e117393172a", "bd334f1d6e45f25ff712a214571fa5cc"},
    {"SP800-38A F.1.5", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "6bc1bee22e409f96e93d7e117393172a", "f3eed1bdb5d2a03c064b5a7e3db181f8"},
};

// Decrypting a standard cipher block must give the masked standard plain block. Encrypting that
// masked block must give the standard cipher back. So the mask is applied after AES when
// decrypting and before AES when encrypting.
TEST(GameMovieCipherTest, DecryptsStandardVectorsThenAppliesTheMask) {
    for (const Vector& v : Vectors) {
        Bytes key = FromHex(v.key);
        Bytes plain;
        ASSERT_EQ(Decrypt(FromHex(v.cipher), key, plain), 16) << v.name;
        EXPECT_EQ(plain, Masked(FromHex(v.plain))) << v.name;

        Bytes cipher(16);
        Bytes source = Masked(FromHex(v.plain));
        ASSERT_EQ(EncryptGameMovie(source.data(), 16, key, cipher.data()), 16);
        EXPECT_EQ(cipher, FromHex(v.cipher)) << v.name;
    }
}

TEST(GameMovieCipherTest, KeyTextWithoutZeroBytesWorksLikeKeyBytes) {
    // Vectors[3] is used because its key contains no zero byte, so all 16 bytes survive as C text.
    // The text overload must then give the same result as the byte key.
    const Vector& v = Vectors[3];
    std::string keyText(reinterpret_cast<const char*>(FromHex(v.key).data()), 16);
    Bytes cipher = FromHex(v.cipher);
    Bytes plain(16);
    ASSERT_EQ(DecryptGameMovie(cipher.data(), 16, keyText.c_str(), plain.data()), 16);
    EXPECT_EQ(plain, Masked(FromHex(v.plain)));
}

// 35 = 2 × 16 + 3. Both blocks are deciphered and all eight of their words are masked. The three
// leftover bytes make no whole word, so they come out exactly as they went in.
TEST(GameMovieCipherTest, ThirtyFiveBytesDecryptTwoBlocksAndKeepTheLastThree) {
    const Vector& v = Vectors[0];
    Bytes block = FromHex(v.cipher);
    Bytes source = block;
    source.insert(source.end(), block.begin(), block.end());
    source.insert(source.end(), {0xA1, 0xB2, 0xC3});
    Bytes plain;
    ASSERT_EQ(Decrypt(source, FromHex(v.key), plain), 35);

    Bytes expected = FromHex(v.plain);
    expected.insert(expected.end(), expected.begin(), expected.end());
    expected = Masked(expected);
    expected.insert(expected.end(), {0xA1, 0xB2, 0xC3});
    EXPECT_EQ(plain, expected);
}

// 21 = 16 + 5. Bytes 16 to 19 form word 4: it is masked with mask word 0 but not deciphered. The
// final byte 5 is copied as it is.
TEST(GameMovieCipherTest, TailWordsShorterThanABlockAreMaskedButNotDecrypted) {
    const Vector& v = Vectors[0];
    Bytes source = FromHex(v.cipher);
    source.insert(source.end(), {1, 2, 3, 4, 5});
    Bytes plain;
    ASSERT_EQ(Decrypt(source, FromHex(v.key), plain), 21);
    Bytes expected = FromHex(v.plain);
    expected.insert(expected.end(), {1, 2, 3, 4});
    expected = Masked(expected);
    expected.push_back(5);
    EXPECT_EQ(plain, expected);
}

TEST(GameMovieCipherTest, LongMoviesAreMaskedAcrossEveryPieceBoundary) {
    // ECB deciphers a repeated block to a repeated plain block, so the expected movie is known for
    // any length; these cross the mask's vector runs and the pieces the work is split into.
    const Vector& v = Vectors[0];
    Bytes block = FromHex(v.cipher);
    Bytes plainBlock = FromHex(v.plain);
    // The first size is 215 = 13 blocks plus 7 bytes, and the others are 8275 and 24611. Each
    // leaves a tail with one whole word and three spare bytes.
    for (size_t size :
         {size_t{64 * 3 + 16 + 7}, size_t{8192 + 16 * 5 + 3}, size_t{3 * 8192 + 35}}) {
        Bytes source;
        Bytes expected;
        // Adds whole blocks while another still fits. For 215 this stops at 208 bytes.
        while (source.size() + 16 <= size) {
            source.insert(source.end(), block.begin(), block.end());
            expected.insert(expected.end(), plainBlock.begin(), plainBlock.end());
        }
        // Tail bytes carry their own index and go into both buffers unchanged. Masked then covers
        // the whole words among them, as the cipher does.
        for (size_t i = source.size(); i < size; ++i) {
            source.push_back(static_cast<unsigned char>(i));
            expected.push_back(static_cast<unsigned char>(i));
        }
        expected = Masked(expected);
        Bytes plain;
        ASSERT_EQ(Decrypt(source, FromHex(v.key), plain), static_cast<int>(size));
        EXPECT_EQ(plain, expected) << size;
    }
}

TEST(GameMovieCipherTest, EncryptionIsUndoneForEverySizeAndKeyLength) {
    // A round trip for each key length, at sizes below, at and across block boundaries. The key is
    // built from repeated 'k' bytes, so it has no zero byte and can pass as text.
    for (size_t keyBytes : {16u, 24u, 32u}) {
        std::string key(keyBytes, 'k');
        for (int size : {1, 15, 16, 17, 35, 1000}) {
            Bytes movie(static_cast<size_t>(size));
            for (int i = 0; i < size; ++i) {
                movie[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 13 + 1);
            }
            // The buffer is one byte longer than the movie, but only the first size bytes are
            // compared.
            Bytes file(movie.size() + 1);
            ASSERT_EQ(EncryptGameMovie(movie.data(), size, key.c_str(), file.data()), size);
            // Only for a full block does the test require the output to differ from the input.
            // This shows that encryption took place and did not just copy the bytes.
            if (size >= 16) {
                EXPECT_NE(Bytes(file.begin(), file.begin() + 16),
                          Bytes(movie.begin(), movie.begin() + 16));
            }
            // In place, as a caller holding one buffer may do.
            ASSERT_EQ(DecryptGameMovie(file.data(), size, key.c_str(), file.data()), size);
            EXPECT_EQ(Bytes(file.begin(), file.begin() + size), movie) << keyBytes << "/" << size;
        }
    }
}

// Key texts of 0, 15, 17 and 33 characters are refused, and so is each null pointer. The last call
// uses a 16-character key and succeeds with 32, which shows that each earlier -1 came from the one
// argument changed in that call.
TEST(GameMovieCipherTest, MissingArgumentsAndWrongKeyLengthsFail) {
    Bytes source(32, 7);
    Bytes destination(32);
    for (const char* key :
         {"", "0123456789abcde", "0123456789abcdef0", "0123456789abcdef0123456789abcdef0"}) {
        EXPECT_EQ(DecryptGameMovie(source.data(), 32, key, destination.data()), -1) << key;
    }
    const char* good = "Kv3pQm8sRt1wYz6h";
    EXPECT_EQ(DecryptGameMovie(nullptr, 32, good, destination.data()), -1);
    EXPECT_EQ(
        DecryptGameMovie(source.data(), 32, static_cast<const char*>(nullptr), destination.data()),
        -1);
    EXPECT_EQ(DecryptGameMovie(source.data(), 32, good, nullptr), -1);
    EXPECT_EQ(DecryptGameMovie(source.data(), 32, good, destination.data()), 32);
}

}  // namespace
}  // namespace service

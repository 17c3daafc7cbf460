/*
 * Converts game movie buffers between their published form and their plain form. Decryption
 * AES-decrypts the whole 16-byte blocks, which also applies the word mask. It tries the
 * processor's AES instructions first and falls back to OpenSSL, then copies and masks the part
 * block. Encryption masks first and then AES-encrypts the whole blocks in place. The text-key
 * overloads reject a null key and pass the text's bytes to the span versions.
 */
#include "moviecipher/GameMovieCipher.h"

#include <cstring>

#include "moviecipher/AesEcbCipher.h"
#include "moviecipher/GameMovieMask.h"
#include "moviecipher/MovieBlockDecryption.h"

namespace service {
namespace {

// The key is the text's bytes up to its terminating NUL, not including the NUL.
std::span<const unsigned char> KeyTextBytes(const char* key) {
    return {reinterpret_cast<const unsigned char*>(key), std::strlen(key)};
}

bool ArgumentsUsable(const unsigned char* source, int size, std::span<const unsigned char> key,
                     const unsigned char* destination) {
    // A size of zero passes; it decrypts nothing and returns 0.
    return source != nullptr && destination != nullptr && size >= 0 && IsAesKeyLength(key.size());
}

}  // namespace

int DecryptGameMovie(const unsigned char* source, int size, std::span<const unsigned char> key,
                     unsigned char* destination) {
    if (!ArgumentsUsable(source, size, key, destination)) {
        return -1;
    }
    // Rounds down to whole blocks. For size 103 this gives 96, leaving a 7-byte part block: its
    // first 4 bytes are masked and its last 3 are copied.
    int wholeBytes = size - size % AesBlockBytes;
    // The instruction path returns false without writing when it cannot run, so OpenSSL then
    // starts from untouched input.
    if (!DecryptMovieBlocksWithAesInstructions(key, source, wholeBytes, destination) &&
        !DecryptMovieBlocksWithOpenSsl(key, source, wholeBytes, destination)) {
        return -1;
    }
    // The part block: the source and destination may be one buffer, so it is copied first.
    std::memmove(destination + wholeBytes, source + wholeBytes,
                 static_cast<size_t>(size - wholeBytes));
    MaskMovieWords(destination + wholeBytes, size - wholeBytes, destination + wholeBytes);
    return size;
}

int DecryptGameMovie(const unsigned char* source, int size, const char* key,
                     unsigned char* destination) {
    if (key == nullptr) {
        return -1;
    }
    return DecryptGameMovie(source, size, KeyTextBytes(key), destination);
}

int EncryptGameMovie(const unsigned char* source, int size, std::span<const unsigned char> key,
                     unsigned char* destination) {
    if (!ArgumentsUsable(source, size, key, destination)) {
        return -1;
    }
    AesEcbCipher cipher = NewAesEcbCipher(key, true);
    if (!cipher) {
        return -1;
    }
    // memmove is used because source and destination may be one buffer.
    std::memmove(destination, source, static_cast<size_t>(size));
    MaskMovieWords(destination, size, destination);
    int wholeBytes = size - size % AesBlockBytes;
    // Encrypts the masked bytes in place. A part block keeps only its mask.
    if (!CipherBlocks(cipher.get(), destination, wholeBytes, destination)) {
        return -1;
    }
    return size;
}

int EncryptGameMovie(const unsigned char* source, int size, const char* key,
                     unsigned char* destination) {
    if (key == nullptr) {
        return -1;
    }
    return EncryptGameMovie(source, size, KeyTextBytes(key), destination);
}

}  // namespace service

#include "service/GameMovieCipher.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace service {
namespace {

constexpr int AesBlockBytes = 16;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

const EVP_CIPHER* AesEcbForKey(size_t keyBytes) {
    switch (keyBytes) {
        case 16:
            return EVP_aes_128_ecb();
        case 24:
            return EVP_aes_192_ecb();
        case 32:
            return EVP_aes_256_ecb();
        default:
            return nullptr;
    }
}

std::span<const unsigned char> KeyTextBytes(const char* key) {
    if (key == nullptr) {
        return {};
    }
    return {reinterpret_cast<const unsigned char*>(key), std::strlen(key)};
}

void ApplyMask(unsigned char* bytes, int size) {
    for (int i = 0; i < size / 4; ++i) {
        uint32_t mask = GameMovieMask[i % 4];
        for (int b = 0; b < 4; ++b) {
            bytes[4 * i + b] ^= static_cast<unsigned char>(mask >> (8 * b));
        }
    }
}

// Runs the block cipher over the whole blocks of input into output (which may be input itself).
bool CipherWholeBlocks(const unsigned char* input, int size, std::span<const unsigned char> key,
                       bool encrypt, unsigned char* output) {
    const EVP_CIPHER* cipher = AesEcbForKey(key.size());
    if (cipher == nullptr) {
        return false;
    }
    int wholeBytes = size - size % AesBlockBytes;
    if (wholeBytes == 0) {
        return true;
    }
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context ||
        EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0) !=
            1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        return false;
    }
    int written = 0;
    return EVP_CipherUpdate(context.get(), output, &written, input, wholeBytes) == 1 &&
           written == wholeBytes;
}

bool ArgumentsUsable(const unsigned char* source, int size, std::span<const unsigned char> key,
                     const unsigned char* destination) {
    return source != nullptr && destination != nullptr && size >= 0 &&
           AesEcbForKey(key.size()) != nullptr;
}

}  // namespace

int DecryptGameMovie(const unsigned char* source, int size, std::span<const unsigned char> key,
                     unsigned char* destination) {
    if (!ArgumentsUsable(source, size, key, destination)) {
        return -1;
    }
    if (!CipherWholeBlocks(source, size, key, false, destination)) {
        return -1;
    }
    int wholeBytes = size - size % AesBlockBytes;
    std::memmove(destination + wholeBytes, source + wholeBytes,
                 static_cast<size_t>(size - wholeBytes));
    ApplyMask(destination, size);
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
    std::memmove(destination, source, static_cast<size_t>(size));
    ApplyMask(destination, size);
    if (!CipherWholeBlocks(destination, size, key, true, destination)) {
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

#pragma once

#include <openssl/evp.h>

#include <memory>
#include <span>

namespace service {

constexpr int AesBlockBytes = 16;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using AesEcbCipher = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// True for the AES key lengths: 16, 24 and 32 bytes.
bool IsAesKeyLength(size_t keyBytes);

// OpenSSL's AES-ECB without padding for key, encrypting or decrypting; null for a key of another
// length or when OpenSSL fails.
AesEcbCipher NewAesEcbCipher(std::span<const unsigned char> key, bool encrypt);

// Runs the cipher over count bytes (whole blocks) of input into output, which may be input.
bool CipherBlocks(EVP_CIPHER_CTX* cipher, const unsigned char* input, int count,
                  unsigned char* output);

}  // namespace service

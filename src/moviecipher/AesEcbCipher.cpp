/*
 * Wraps OpenSSL's AES-ECB for the movie cipher: the key length picks the AES variant,
 * NewAesEcbCipher returns a context with padding turned off, and CipherBlocks runs it over whole
 * blocks, failing unless every byte came out.
 */
#include "moviecipher/AesEcbCipher.h"

namespace service {
namespace {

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

}  // namespace

bool IsAesKeyLength(size_t keyBytes) {
    return AesEcbForKey(keyBytes) != nullptr;
}

AesEcbCipher NewAesEcbCipher(std::span<const unsigned char> key, bool encrypt) {
    const EVP_CIPHER* cipher = AesEcbForKey(key.size());
    AesEcbCipher context(EVP_CIPHER_CTX_new());
    // ECB takes no IV; any failure returns null, and the unique_ptr frees a context that was
    // already made.
    if (cipher == nullptr || !context ||
        EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0) !=
            1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        return nullptr;
    }
    return context;
}

bool CipherBlocks(EVP_CIPHER_CTX* cipher, const unsigned char* input, int count,
                  unsigned char* output) {
    int written = 0;
    // Zero bytes succeed without calling OpenSSL; otherwise all count bytes must be written in
    // this one call.
    return count == 0 ||
           (EVP_CipherUpdate(cipher, output, &written, input, count) == 1 && written == count);
}

}  // namespace service

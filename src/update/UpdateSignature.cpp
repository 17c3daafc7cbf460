/*
 * Checks Ed25519 signatures through OpenSSL's EVP interface. The base64 public key is decoded to
 * its 32 raw bytes, wrapped in a key object and used for a one-shot verification. The deleters let
 * unique_ptr free the OpenSSL objects on every return path.
 */
#include "update/UpdateSignature.h"

#include <openssl/evp.h>

#include <memory>

namespace update {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

std::string DecodePublicKey(const std::string& base64) {
    // 32 bytes encode to 44 base64 characters with exactly one '=' at the end, so any other length
    // or padding is refused before decoding.
    if (base64.size() != 44 || base64.compare(43, 1, "=") != 0) {
        return {};
    }
    unsigned char decoded[33] = {};
    const int length =
        EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char*>(base64.data()),
                        static_cast<int>(base64.size()));
    // The block decoder counts the padding as a zero byte.
    if (length != 33) {
        return {};
    }
    // Only the first 32 bytes are kept, which drops the zero byte the padding produced.
    return std::string(reinterpret_cast<const char*>(decoded), Ed25519PublicKeyBytes);
}

bool VerifyUpdateSignature(const std::string& publicKeyBase64, const uint8_t* data, size_t size,
                           const uint8_t* signature, size_t signatureSize) {
    const std::string raw = DecodePublicKey(publicKeyBase64);
    if (raw.empty() || signature == nullptr || signatureSize != Ed25519SignatureBytes) {
        return false;
    }
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(raw.data()), raw.size()));
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    // A null data pointer is replaced by a real address, so an empty message can still be
    // verified.
    static const uint8_t empty = 0;
    return EVP_DigestVerify(context.get(), signature, signatureSize,
                            data != nullptr ? data : &empty, size) == 1;
}

}  // namespace update

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace update {

constexpr size_t Ed25519PublicKeyBytes = 32;
constexpr size_t Ed25519SignatureBytes = 64;

// Whether signature (64 raw bytes) is a valid Ed25519 signature of the data under the public key
// given as base64 of its 32 raw bytes. False for a malformed key or signature.
bool VerifyUpdateSignature(const std::string& publicKeyBase64, const uint8_t* data, size_t size,
                           const uint8_t* signature, size_t signatureSize);

// The 32 raw key bytes of a base64 text; empty when it is not exactly that.
std::string DecodePublicKey(const std::string& base64);

}  // namespace update

#pragma once

#include <string>

namespace content {

// Makes an Ed25519 key pair: the private key goes to path as PEM (mode 0600), the public key is
// printed as the client's `updateKey` value. An existing file is refused unless overwrite is set:
// replacing the key cuts every client shipped with the old one off its updates. 0 on success.
int GenerateUpdateKey(const std::string& privateKeyPath, bool overwrite);

// Writes file + ".sig": the 64-byte Ed25519 signature of the file under the private key, and
// prints what it signed and where the signature went. 0 on success.
int SignFile(const std::string& file, const std::string& privateKeyPath);

}  // namespace content

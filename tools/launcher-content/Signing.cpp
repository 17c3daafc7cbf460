/*
 * Creates and uses the Ed25519 key that signs client updates, through OpenSSL's EVP interface.
 * GenerateUpdateKey writes a new private key as unencrypted PEM into a file created with
 * owner-only permissions, then prints the raw public key in Base64 as an updateKey line. SignFile
 * reads such a PEM key back and writes the raw 64-byte signature of a file beside it. The
 * unique_ptr deleters free each OpenSSL object and close each FILE on every return path.
 */
#include "Signing.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace content {

namespace {

// These deleters let unique_ptr release OpenSSL objects and files on every early return, so no
// error path needs its own cleanup.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct KeyContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct FileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

int Fail(const char* what, const std::string& path) {
    std::fprintf(stderr, "launcher-content: %s %s\n", what, path.c_str());
    return 1;
}

}  // namespace

int GenerateUpdateKey(const std::string& privateKeyPath, bool overwrite) {
    // F_OK tests existence only. Without overwrite, an existing key file is never touched.
    if (!overwrite && access(privateKeyPath.c_str(), F_OK) == 0) {
        std::fprintf(stderr,
                     "launcher-content: %s exists; keep it: clients packed with its updateKey "
                     "accept updates signed with it only (--force replaces it)\n",
                     privateKeyPath.c_str());
        return 1;
    }
    std::unique_ptr<EVP_PKEY_CTX, KeyContextFree> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY* generated = nullptr;
    // keygen stores a new key in generated only on success, and the key is wrapped right after so
    // it is freed on later failures.
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
        EVP_PKEY_keygen(context.get(), &generated) != 1) {
        return Fail("cannot generate a key for", privateKeyPath);
    }
    KeyPtr key(generated);
    // The old file is removed first because O_EXCL below refuses an existing path. A failed
    // unlink, such as on a missing file, is ignored. Mode 0600 can only be narrowed by the umask,
    // never widened.
    unlink(privateKeyPath.c_str());
    const int fd = open(privateKeyPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "launcher-content: cannot create %s: %s\n", privateKeyPath.c_str(),
                     std::strerror(errno));
        return 1;
    }
    std::unique_ptr<FILE, FileClose> file(fdopen(fd, "w"));
    if (!file) {
        // If fdopen fails, no FILE owns the descriptor, so it is closed here. After success, the
        // deleter's fclose closes it.
        close(fd);
        return Fail("cannot create", privateKeyPath);
    }
    // The null cipher arguments write the private key as plain, unencrypted PEM.
    if (PEM_write_PrivateKey(file.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        return Fail("cannot write", privateKeyPath);
    }
    unsigned char raw[32];
    size_t rawLength = sizeof raw;
    // Ed25519 public keys are exactly 32 bytes, and any other length is refused.
    if (EVP_PKEY_get_raw_public_key(key.get(), raw, &rawLength) != 1 || rawLength != sizeof raw) {
        return Fail("cannot read the public key of", privateKeyPath);
    }
    // Base64 of 32 bytes is 44 characters (11 groups of 3 bytes, the last one padded), so 64
    // zeroed bytes hold the text and its terminating NUL.
    unsigned char encoded[64] = {};
    EVP_EncodeBlock(encoded, raw, static_cast<int>(rawLength));
    std::printf("updateKey=%s\n", reinterpret_cast<const char*>(encoded));
    return 0;
}

int SignFile(const std::string& file, const std::string& privateKeyPath) {
    std::unique_ptr<FILE, FileClose> keyFile(std::fopen(privateKeyPath.c_str(), "r"));
    if (!keyFile) {
        return Fail("cannot open", privateKeyPath);
    }
    KeyPtr key(PEM_read_PrivateKey(keyFile.get(), nullptr, nullptr, nullptr));
    // Other PEM key types would parse too, so the type is checked explicitly.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) {
        return Fail("not an Ed25519 private key:", privateKeyPath);
    }
    std::ifstream input(file, std::ios::binary);
    if (!input) {
        return Fail("cannot read", file);
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(input)),
                                           std::istreambuf_iterator<char>());
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    unsigned char signature[64];
    size_t signatureLength = sizeof signature;
    // data() of an empty vector may be null, so an empty file is signed by passing a pointer to a
    // static byte with length zero.
    static const unsigned char empty = 0;
    // Ed25519 uses no separate digest, hence the null digest in the init call and the one-shot
    // EVP_DigestSign instead of update calls.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature, &signatureLength,
                       bytes.empty() ? &empty : bytes.data(), bytes.size()) != 1) {
        return Fail("cannot sign", file);
    }
    // An existing .sig file is overwritten.
    std::ofstream output(file + ".sig", std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(signature),
                 static_cast<std::streamsize>(signatureLength));
    // flush reports a failed open or a failed write, because either one leaves the stream failed.
    if (!output.flush()) {
        return Fail("cannot write", file + ".sig");
    }
    std::printf("signed %s (%zu bytes) with %s; signature in %s.sig\n", file.c_str(), bytes.size(),
                privateKeyPath.c_str(), file.c_str());
    return 0;
}

}  // namespace content

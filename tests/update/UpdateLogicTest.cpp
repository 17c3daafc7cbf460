/*
 * Unit tests for the launcher's and updater's pure helpers: start path choice, cache folder, CDN
 * address, browser emulation value, version comparison, status formatting, retry back-off, failure
 * texts, the self-update script and signature checks. Each test feeds fixed inputs and compares
 * the results with expected values, sharing no state. The signature test alone builds its inputs
 * at run time, creating a fresh Ed25519 key with OpenSSL.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cerrno>
#include <memory>

#include "app/CacheFolder.h"
#include "app/CdnAddress.h"
#include "app/DesktopIntegration.h"
#include "app/StartPath.h"
#include "update/RetryBackOff.h"
#include "update/StatusText.h"
#include "update/StoreFailureText.h"
#include "update/UpdateScript.h"
#include "update/UpdateSignature.h"
#include "update/VersionText.h"

namespace {

// By these cases a firstUrl other than "x" or empty wins over the command line, "x" defers to a
// command-line address after skipping "/autorun", and an empty firstUrl always gives the launcher,
// hidden only for the exact lowercase "/autorun".
TEST(StartPathTest, FirstUrlAndCommandLineChooseThePath) {
    struct Case {
        std::string firstUrl;
        std::vector<std::string> arguments;
        app::StartPathKind kind;
        std::string address;
        bool hidden;
    };
    using app::StartPathKind;
    const Case cases[] = {
        {"http://game/info",
         {"Launcher", "http://other"},
         StartPathKind::Game,
         "http://game/info",
         false},
        {"x", {"Launcher", "http://cmd/info"}, StartPathKind::Game, "http://cmd/info", false},
        {"x",
         {"Launcher", "/autorun", "http://cmd/info"},
         StartPathKind::Game,
         "http://cmd/info",
         false},
        {"x", {"Launcher"}, StartPathKind::Launcher, "", false},
        {"x", {"Launcher", "-switch"}, StartPathKind::Launcher, "", false},
        {"", {"Launcher", "/autorun"}, StartPathKind::Launcher, "", true},
        {"", {"Launcher", "/AUTORUN"}, StartPathKind::Launcher, "", false},
        {"", {"Launcher", "http://ignored"}, StartPathKind::Launcher, "", false},
        {"", {"Launcher"}, StartPathKind::Launcher, "", false},
    };
    for (const Case& c : cases) {
        const app::StartPath path = app::ChooseStartPath(c.firstUrl, c.arguments);
        // Labels only the first extra argument, so the "/autorun" case with an address is traced
        // by "/autorun" alone.
        SCOPED_TRACE(c.firstUrl + " " + (c.arguments.size() > 1 ? c.arguments[1] : ""));
        EXPECT_EQ(path.kind, c.kind);
        EXPECT_EQ(path.address, c.address);
        EXPECT_EQ(path.startHidden, c.hidden);
    }
}

// By these cases a folder matching the desktop without regard to case, or a false writable flag,
// sends the cache to the user cache; each result ends in a slash.
TEST(CacheFolderTest, DesktopOrUnwritableFolderMovesTheCacheToTheUserCache) {
    EXPECT_EQ(app::CacheBase("/opt/game", "/home/u/Desktop", true, "/home/u/.cache"), "/opt/game/");
    EXPECT_EQ(app::CacheBase("/home/u/desktop", "/home/u/Desktop", true, "/home/u/.cache"),
              "/home/u/.cache/");
    EXPECT_EQ(app::CacheBase("/usr/games", "/home/u/Desktop", false, "/home/u/.cache"),
              "/home/u/.cache/");
}

// Backslashes become one slash, a one-letter address is refused, and a 300-character address comes
// back capped at 260 characters.
TEST(CdnAddressTest, EndsInOneSlash) {
    EXPECT_EQ(app::NormalizeCdnAddress("http://cdn/a"), "http://cdn/a/");
    EXPECT_EQ(app::NormalizeCdnAddress("http://cdn/a/"), "http://cdn/a/");
    EXPECT_EQ(app::NormalizeCdnAddress("http://cdn/a\\"), "http://cdn/a/");
    EXPECT_EQ(app::NormalizeCdnAddress("h"), std::nullopt);
    EXPECT_EQ(app::NormalizeCdnAddress(std::string(300, 'a'))->size(), 260u);
}

// Majors below 8 and the empty text give 0, 8 and 9 give major times 1000, 10 gives 10000, and 11
// or more give 10001.
TEST(BrowserEmulationTest, ValueFollowsTheMajorVersion) {
    const std::pair<std::string, uint32_t> cases[] = {
        {"7.0", 0},      {"8.0.6001", 8000},    {"9.10", 9000}, {"10.0", 10000},
        {"11.0", 10001}, {"102.0.5005", 10001}, {"", 0},
    };
    for (const auto& [version, value] : cases) {
        EXPECT_EQ(app::BrowserEmulationValue(version), value) << version;
    }
}

TEST(VersionTest, MajorThenMinorDecide) {
    // Parts compare as numbers, so 10 is above 9; a missing minor counts as lower than "1.1", and
    // a trailing newline is tolerated.
    EXPECT_TRUE(update::IsNewerVersion("1.9", "1.10"));
    EXPECT_FALSE(update::IsNewerVersion("2.0", "1.99"));
    EXPECT_FALSE(update::IsNewerVersion("1.2", "1.2"));
    EXPECT_TRUE(update::IsNewerVersion("1", "1.1"));
    EXPECT_TRUE(update::IsNewerVersion("1.2", "2.0.7\n"));
    EXPECT_EQ(update::UpdateServerAddress("HTTP://up.example", 8080, "/v.txt"),
              "HTTP://up.example:8080/v.txt");
    EXPECT_EQ(update::UpdateServerAddress("up.example", 80, "/v.txt"),
              "http://up.example:80/v.txt");
    EXPECT_EQ(update::UpdateServerAddress("", 80, "/v.txt"), "");
}

TEST(StatusTextTest, OnlyTheFirstNumberIsFormatted) {
    EXPECT_EQ(update::FormatStatus(L"step %d done", 3), L"step 3 done");
    // Only the first %d takes the number and %% becomes %; later specifiers stay as literal text,
    // so extra ones read no arguments.
    EXPECT_EQ(update::FormatStatus(L"100%% %d %d %s %n", 2), L"100% 2 %d %s %n");
}

// The delay is 1000 ms doubled per failure, 2^(n-1) seconds, until it meets the 30000 ms cap at
// the sixth failure.
TEST(RetryBackOffTest, DoublesFromOneSecondUpToThirtySeconds) {
    const int expectedMs[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (int failures = 1; failures <= 7; ++failures) {
        EXPECT_EQ(update::BackOffMs(failures), expectedMs[failures - 1]) << failures;
    }
    // A huge count still returns the cap rather than an overflowed doubling.
    EXPECT_EQ(update::BackOffMs(1000), update::MaxBackOffMs);
}

TEST(StoreFailureTextTest, NamesTheRetryOrThePathAndTheReason) {
    EXPECT_EQ(update::HashMismatchStatus(3), L"游戏文件校验失败，正在重试……（第3次）");
    // The reason comes from the errno value, here ENOSPC.
    EXPECT_EQ(update::WriteFailureStatus(L"/c/GameFrame.dat", ENOSPC),
              L"无法写入游戏文件：/c/GameFrame.dat（No space left on device）");
}

TEST(UpdateScriptTest, PathsAreQuotedForTheShell) {
    // Single quotes inside paths are written as '\'' so every path stays one shell word; the
    // checks test that each line is present, not their order.
    const std::string script =
        update::UpdateScriptText(42, "/c/a'b/123Launcher", "/c/a'b/", "/opt/my game/Launcher");
    EXPECT_NE(script.find("kill -0 42"), std::string::npos);
    EXPECT_NE(script.find("mv -f '/c/a'\\''b/123Launcher' '/c/a'\\''b/Launcher'"),
              std::string::npos);
    EXPECT_NE(script.find("mv -f '/c/a'\\''b/Launcher' '/opt/my game/Launcher'"),
              std::string::npos);
    EXPECT_NE(script.find("exec '/opt/my game/Launcher'"), std::string::npos);
}

TEST(UpdateSignatureTest, OnlyTheKeysOwnSignatureOfTheSameBytesVerifies) {
    // Builds a real key pair so the verifier is checked against OpenSSL's own Ed25519 signature.
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY* key = nullptr;
    ASSERT_EQ(EVP_PKEY_keygen_init(context), 1);
    ASSERT_EQ(EVP_PKEY_keygen(context, &key), 1);
    EVP_PKEY_CTX_free(context);
    unsigned char raw[32];
    size_t rawLength = sizeof raw;
    ASSERT_EQ(EVP_PKEY_get_raw_public_key(key, raw, &rawLength), 1);
    // 32 raw bytes encode to 44 base64 characters plus the terminating NUL, which fits in 64
    // zeroed bytes.
    unsigned char encoded[64] = {};
    EVP_EncodeBlock(encoded, raw, 32);
    const std::string publicKey(reinterpret_cast<const char*>(encoded));

    const std::string data = "new executable";
    unsigned char signature[64];
    size_t signatureLength = sizeof signature;
    EVP_MD_CTX* sign = EVP_MD_CTX_new();
    // Ed25519 takes no digest, so the digest argument is null and signing is the one-shot
    // EVP_DigestSign.
    ASSERT_EQ(EVP_DigestSignInit(sign, nullptr, nullptr, nullptr, key), 1);
    ASSERT_EQ(EVP_DigestSign(sign, signature, &signatureLength,
                             reinterpret_cast<const unsigned char*>(data.data()), data.size()),
              1);
    EVP_MD_CTX_free(sign);
    EVP_PKEY_free(key);

    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    EXPECT_TRUE(update::VerifyUpdateSignature(publicKey, bytes, data.size(), signature, 64));
    // Rejected in turn: one byte less data, a signature one byte short, a flipped signature bit,
    // an empty key and text that is not base64.
    EXPECT_FALSE(update::VerifyUpdateSignature(publicKey, bytes, data.size() - 1, signature, 64));
    EXPECT_FALSE(update::VerifyUpdateSignature(publicKey, bytes, data.size(), signature, 63));
    signature[10] ^= 1;
    EXPECT_FALSE(update::VerifyUpdateSignature(publicKey, bytes, data.size(), signature, 64));
    EXPECT_FALSE(update::VerifyUpdateSignature("", bytes, data.size(), signature, 64));
    EXPECT_FALSE(
        update::VerifyUpdateSignature("not base64 at all", bytes, data.size(), signature, 64));
}

}  // namespace

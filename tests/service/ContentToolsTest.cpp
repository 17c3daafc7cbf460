/*
 * Runs the launcher-content and resource-server binaries as child processes against temporary
 * folders. Each test gets three pattern files in a content folder and a movie in a separate
 * folder. Publish runs the tool over them and writes to an output folder. The checks decrypt the
 * published movie, compare the text dictionary with its zipped copy, look up entries, parse the
 * hash key and rerun the dict subcommand. The serving tests start resource-server on a
 * system-chosen port in front of a ContentServer and fetch every file twice with a game client.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <csignal>
#include <string>
#include <vector>

#include "ContentServer.h"
#include "Eventually.h"
#include "GameClient.h"
#include "hashdict/FileHash.h"
#include "hashdict/HashDictionary.h"
#include "hashdict/HashKey.h"
#include "hashdict/HashedSuffixes.h"
#include "moviecipher/GameMovieCipher.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace service {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::Wide;
using testing::WriteFile;
using testsupport::BinPath;
using testsupport::ChildProcess;

// Sixteen characters; the key test shows this length is accepted while 9 and 24 characters make
// the tool exit with 1.
constexpr const char* MovieKey = "0123456789abcdef";

// Byte i is (i * 17 + seed) % 251, so seed 1 starts 1, 18, 35. Files with different seeds or sizes
// therefore never match by accident.
std::string Pattern(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 17 + static_cast<size_t>(seed)) % 251);
    }
    return bytes;
}

std::string ZipEntry(const std::filesystem::path& archive, const std::string& name) {
    int error = 0;
    // Any failure in this function yields an empty string, so a comparison with a non-empty
    // expected file fails instead of crashing.
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (zip == nullptr) {
        return {};
    }
    std::string bytes;
    zip_stat_t stat;
    if (zip_stat(zip, name.c_str(), 0, &stat) == 0) {
        zip_file_t* entry = zip_fopen(zip, name.c_str(), 0);
        // The buffer is sized before the read so zip_fread can fill it; a short read clears it
        // again.
        bytes.resize(stat.size);
        if (entry == nullptr ||
            zip_fread(entry, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
            bytes.clear();
        }
        if (entry != nullptr) {
            zip_fclose(entry);
        }
    }
    zip_close(zip);
    return bytes;
}

int32_t Hash(const std::filesystem::path& path) {
    // Used as the expected dictionary and hash-key value for a file, computed from the file on
    // disk.
    return FileHash(Wide(path).c_str(), nullptr, 0, false);
}

// The port a started resource-server announces, or 0.
int AnnouncedPort(ChildProcess& server) {
    std::optional<std::string> banner = server.ReadLine();
    // rfind with position 0 is a prefix test.
    if (!banner || banner->rfind("bind port ", 0) != 0) {
        ADD_FAILURE() << banner.value_or("no banner");
        return 0;
    }
    // 10 is the length of "bind port ", so a banner of "bind port 40123" gives 40123.
    return std::stoi(banner->substr(10));
}

class ContentToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The suffix set is installed before each test and released in TearDown together with the
        // dictionary singleton, so no test sees another's state.
        SetHashedSuffixes(DefaultHashedSuffixes);
        WriteFile(m_content / "ui/main.swf", Pattern(5000, 1));
        WriteFile(m_content / "img/logo.png", Pattern(700, 2));
        WriteFile(m_content / "data/deep/level.dat", Pattern(90000, 3));
        WriteFile(m_movieFolder / "GameFrame.swf", m_movie);
    }
    void TearDown() override {
        HashDictionary::Release();
        ReleaseHashedSuffixes();
    }

    // Returns the tool's exit code, or -1 when Wait yields none. The extra arguments follow the
    // fixed ones.
    int Publish(const std::vector<std::string>& extra, const std::vector<std::string>& env = {}) {
        std::vector<std::string> arguments{"publish", m_content.Path().string(),
                                           "--movie", (m_movieFolder / "GameFrame.swf").string(),
                                           "-o",      m_out.Path().string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        ChildProcess tool(BinPath("launcher-content"), arguments, env);
        return tool.Wait().value_or(-1);
    }

    TempFolder m_content;
    TempFolder m_movieFolder;
    TempFolder m_out;
    // 4099 bytes is 256 blocks of 16 plus 3, so the size check below also covers a tail that is
    // not block-sized.
    const std::string m_movie = Pattern(4099, 9);
};

TEST_F(ContentToolsTest, PublishWritesWhatTheUpdateFlowAndTheFileServiceExpect) {
    ASSERT_EQ(Publish({"--key", MovieKey}), 0);

    std::string encrypted = ReadFile(m_out / "GameFrame.dat");
    // Encryption must keep the length exactly: 4099 bytes in, 4099 out.
    ASSERT_EQ(encrypted.size(), m_movie.size());
    std::string decrypted(encrypted.size(), '\0');
    ASSERT_EQ(DecryptGameMovie(reinterpret_cast<const unsigned char*>(encrypted.data()),
                               static_cast<int>(encrypted.size()), MovieKey,
                               reinterpret_cast<unsigned char*>(decrypted.data())),
              static_cast<int>(m_movie.size()));
    EXPECT_TRUE(decrypted == m_movie);

    std::string dictionaryFile = ReadFile(m_out / "hashdict.txt");
    EXPECT_EQ(ZipEntry(m_out / "hashdict.zip", "hashdict.txt"), dictionaryFile);

    HashDictionary dictionary;
    ASSERT_TRUE(dictionary.Load(Wide(m_out / "hashdict.txt")));
    // Three entries, one per content file; the movie lives in another folder and is not counted.
    EXPECT_EQ(dictionary.Count(), 3u);
    EXPECT_EQ(dictionary.Lookup("ui/main.swf"), Hash(m_content / "ui/main.swf"));
    // The png maps to 700, its byte count, while the swf and dat entries must equal their file
    // hashes.
    EXPECT_EQ(dictionary.Lookup("img/logo.png"), 700);
    EXPECT_EQ(dictionary.Lookup("data/deep/level.dat"), Hash(m_content / "data/deep/level.dat"));

    std::optional<HashKey> key = ParseHashKey(ReadFile(m_out / "hashkey.txt"));
    ASSERT_TRUE(key.has_value());
    // The key ties the encrypted movie, not the plain one, to the dictionary text.
    EXPECT_EQ(key->movieHash, Hash(m_out / "GameFrame.dat"));
    EXPECT_EQ(key->dictionaryHash, Hash(m_out / "hashdict.txt"));

    // The dict subcommand over the same folder must reproduce the published dictionary byte for
    // byte.
    ChildProcess dict(BinPath("launcher-content"),
                      {"dict", m_content.Path().string(), "-o", (m_out / "again.txt").string()});
    ASSERT_EQ(dict.Wait().value_or(-1), 0);
    EXPECT_EQ(ReadFile(m_out / "again.txt"), dictionaryFile);
}

TEST_F(ContentToolsTest, KeyComesFromTheEnvironmentAndMustHaveTheClientsLength) {
    const std::string key = "abcdefghijklmnop";
    // No --key argument here, so the key can only come from LAUNCHER_AES_KEY.
    ASSERT_EQ(Publish({}, {"LAUNCHER_AES_KEY=" + key}), 0);
    std::string encrypted = ReadFile(m_out / "GameFrame.dat");
    std::string decrypted(encrypted.size(), '\0');
    DecryptGameMovie(reinterpret_cast<const unsigned char*>(encrypted.data()),
                     static_cast<int>(encrypted.size()), key.c_str(),
                     reinterpret_cast<unsigned char*>(decrypted.data()));
    EXPECT_TRUE(decrypted == m_movie);

    // Nine characters make the tool exit with 1.
    EXPECT_EQ(Publish({"--key", "too short"}), 1);
    // A length AES takes but the client refuses.
    EXPECT_EQ(Publish({"--key", "abcdefghijklmnopqrstuvwx"}), 1);
}

TEST_F(ContentToolsTest, PublishedContentIsServedByResourceServer) {
    // --dict-name renames the dictionary file, and resource-server is pointed at that name.
    ASSERT_EQ(Publish({"--key", MovieKey, "--dict-name", "dictionary.bin"}), 0);
    TempFolder cache;
    testing::ContentServer content(m_content.Path());
    // With port 0 the server picks a port and announces it on its first output line, which
    // AnnouncedPort reads.
    ChildProcess server(BinPath("resource-server"),
                        {"--port", "0", "--cache", cache.Path().string(), "--cdn",
                         content.BaseUrl(), "--dict", (m_out / "dictionary.bin").string()});
    int port = AnnouncedPort(server);
    ASSERT_NE(port, 0);

    gameclient::GameClient client;
    ASSERT_TRUE(client.Connect(port));
    ASSERT_TRUE(client.Handshake());
    const char* names[] = {"ui/main.swf", "img/logo.png", "data/deep/level.dat"};
    // The first round fetches from the content server; the second must come entirely from the
    // cache.
    for (int round = 0; round < 2; ++round) {
        for (const char* name : names) {
            auto reply = client.GetFile(name);
            ASSERT_TRUE(reply.has_value()) << name;
            EXPECT_EQ(reply->status, 0) << name;
            EXPECT_TRUE(reply->content == ReadFile(m_content / name)) << name;
        }
        // The cache writer stores the fetched files; once it has, the second round is all hits.
        for (const char* name : names) {
            // Only sizes are compared while waiting for the cache writer to finish each file.
            ASSERT_TRUE(testing::Eventually([&] {
                return ReadFile(cache / name).size() == ReadFile(m_content / name).size();
            }));
        }
    }
    // Three requests over six fetches: each file reached the content server exactly once.
    EXPECT_EQ(content.RequestedPaths().size(), 3u);
    client.Close();
    server.Signal(SIGTERM);
    // SIGTERM must end the server with exit code 0.
    EXPECT_EQ(server.Wait(), std::optional<int>(0));
}

TEST_F(ContentToolsTest, FilesWithoutExtensionAreJudgedByTheirNameOnBothSides) {
    // Dots in the folders above the files: read from the full paths, "v2/readme" and
    // "d/readme" would pass for extensions.
    const std::filesystem::path root = m_content / "site.v2";
    const std::string readme = Pattern(300, 4);
    WriteFile(root / "readme", readme);
    // The extra folder level with a dot adds "d/readme"-like candidates under data.v1 as well.
    WriteFile(root / "data.v1/notes", Pattern(200, 5));
    ChildProcess dict(BinPath("launcher-content"),
                      {"dict", root.string(), "-o", (m_out / "dict.txt").string()});
    ASSERT_EQ(dict.Wait().value_or(-1), 0);
    HashDictionary dictionary;
    ASSERT_TRUE(dictionary.Load(Wide(m_out / "dict.txt")));
    EXPECT_EQ(dictionary.Lookup("readme"), 0);
    // The key is relative to the dict root, so the site.v2 folder name never appears in it.
    EXPECT_EQ(dictionary.Lookup("data.v1/notes"), 200);

    TempFolder cacheParent;
    // The cache folder also has a dot in its name, so the cache side meets the same trap.
    const std::filesystem::path cache = cacheParent / "cache.d";
    std::filesystem::create_directories(cache);
    testing::ContentServer content(root);
    ChildProcess server(BinPath("resource-server"),
                        {"--port", "0", "--cache", cache.string(), "--cdn", content.BaseUrl(),
                         "--dict", (m_out / "dict.txt").string()});
    int port = AnnouncedPort(server);
    ASSERT_NE(port, 0);
    gameclient::GameClient client;
    ASSERT_TRUE(client.Connect(port));
    ASSERT_TRUE(client.Handshake());
    for (int round = 0; round < 2; ++round) {
        for (const char* name : {"readme", "data.v1/notes"}) {
            auto reply = client.GetFile(name);
            ASSERT_TRUE(reply.has_value()) << name;
            EXPECT_EQ(reply->status, 0) << name;
            EXPECT_TRUE(reply->content == ReadFile(root / name)) << name;
            ASSERT_TRUE(testing::Eventually(
                [&] { return ReadFile(cache / name).size() == ReadFile(root / name).size(); }));
        }
    }
    // Both were fetched once; the second round came from the cache.
    EXPECT_EQ(content.RequestedPaths().size(), 2u);
    client.Close();
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), std::optional<int>(0));
}

}  // namespace
}  // namespace service

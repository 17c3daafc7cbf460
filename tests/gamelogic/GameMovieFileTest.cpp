/*
 * Checks reading the cached game movie. The file is decrypted with a key and accepted only when
 * the result is a movie with an uncompressed SWF header. Each failure reports its own status
 * together with empty bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "GameTestSupport.h"
#include "gamelogic/GameMovieFile.h"
#include "moviecipher/GameMovieCipher.h"

using namespace game;

namespace {

const std::string Key = "Kv3pQm8sRt1wYz6h";

// An uncompressed movie header announcing the whole length, then the body.
std::string PlainMovie(const std::string& body) {
    // The length counts the 8 header bytes as well and is written least significant byte first.
    const uint32_t length = static_cast<uint32_t>(8 + body.size());
    std::string movie = "FWS\x0b";
    for (int shift = 0; shift < 32; shift += 8) {
        movie += static_cast<char>((length >> shift) & 0xFF);
    }
    return movie + body;
}

std::string Encrypted(const std::string& movie, const std::string& key = Key) {
    // The encrypted file is the same size as the movie, and the call is expected to return that
    // size.
    std::string file(movie.size(), '\0');
    const auto* source = reinterpret_cast<const unsigned char*>(movie.data());
    EXPECT_EQ(service::EncryptGameMovie(source, static_cast<int>(movie.size()), key.c_str(),
                                        reinterpret_cast<unsigned char*>(file.data())),
              static_cast<int>(movie.size()));
    return file;
}

TEST(ReadGameMovie, DecryptsTheCachedMovie) {
    gametest::TempFolder cache;
    // 8 + 1004 = 1012 bytes in all.
    const std::string movie = PlainMovie(std::string(1000, 'm') + "tail");  // not block-aligned
    gametest::WriteText(cache / "GameFrame.dat", Encrypted(movie));
    const GameMovie loaded = ReadGameMovie(cache / "GameFrame.dat", Key);
    EXPECT_EQ(loaded.status, GameMovieStatus::Loaded);
    EXPECT_EQ(std::string(loaded.bytes.begin(), loaded.bytes.end()), movie);
}

TEST(ReadGameMovie, EveryFailureOfTheFile) {
    gametest::TempFolder cache;
    gametest::WriteText(cache / "empty.dat", "");
    gametest::WriteText(cache / "movie.dat", Encrypted(std::string(64, 'x')));
    gametest::WriteText(cache / "other-key.dat",
                        Encrypted(PlainMovie(std::string(100, 'm')), "another 16 bytes"));
    std::filesystem::create_directory(cache / "folder.dat");
    // Missing, empty and directory paths are unreadable, and a key that is too short fails
    // decryption. Bytes that decrypt without a movie header, whether they were never a movie or
    // were encrypted under another key, are not a movie.
    const struct {
        std::string path;
        std::string key;
        GameMovieStatus status;
    } cases[] = {
        {cache / "missing.dat", Key, GameMovieStatus::Unreadable},
        {cache / "empty.dat", Key, GameMovieStatus::Unreadable},
        {cache / "folder.dat", Key, GameMovieStatus::Unreadable},
        {cache / "movie.dat", "short key", GameMovieStatus::DecryptionFailed},
        {cache / "movie.dat", Key, GameMovieStatus::NotAMovie},
        {cache / "other-key.dat", Key, GameMovieStatus::NotAMovie},
    };
    for (const auto& c : cases) {
        const GameMovie movie = ReadGameMovie(c.path, c.key);
        EXPECT_EQ(movie.status, c.status) << c.path;
        // No partial data is handed back on any failure.
        EXPECT_TRUE(movie.bytes.empty()) << c.path;
    }
}

}  // namespace

#pragma once

#include <string>
#include <vector>

namespace game {

// Shown when the cached game movie does not decrypt.
constexpr char GameMovieErrorText[] = "load game main engineer error";

enum class GameMovieStatus {
    Loaded,
    Unreadable,        // missing, empty or not read whole: the window stays without a game
    DecryptionFailed,  // the window shows GameMovieErrorText
    NotAMovie,         // decrypted, but not into a Flash movie: another key or another file
};

struct GameMovie {
    GameMovieStatus status = GameMovieStatus::Unreadable;
    std::vector<unsigned char> bytes;  // the plain movie when loaded
};

// Reads the encrypted game movie of the cache and decrypts it with the key.
GameMovie ReadGameMovie(const std::string& path, const std::string& key);

}  // namespace game

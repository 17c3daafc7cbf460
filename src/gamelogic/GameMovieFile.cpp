/*
 * Loads the encrypted game movie from disk, decrypts it with the given key and keeps the result
 * only when it opens like a Flash movie. The returned status tells the window which failure to
 * report.
 */
#include "gamelogic/GameMovieFile.h"

#include <climits>
#include <fstream>

#include "gamelogic/MovieSignature.h"
#include "moviecipher/GameMovieCipher.h"

namespace game {

GameMovie ReadGameMovie(const std::string& path, const std::string& key) {
    GameMovie movie;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // A missing file gives -1 and an empty one gives 0. Both, like files above INT_MAX (the
    // decryptor takes an int length), stay Unreadable.
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size <= 0 || size > INT_MAX) {
        return movie;
    }
    std::vector<unsigned char> file(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(file.data()), size)) {
        return movie;
    }
    movie.bytes.resize(file.size());
    const int plain = service::DecryptGameMovie(file.data(), static_cast<int>(size), key.c_str(),
                                                movie.bytes.data());
    if (plain <= 0) {
        movie.bytes.clear();
        movie.status = GameMovieStatus::DecryptionFailed;
        return movie;
    }
    movie.bytes.resize(static_cast<size_t>(plain));
    if (!LooksLikeFlashMovie(movie.bytes.data(), movie.bytes.size())) {
        movie.bytes.clear();
        movie.status = GameMovieStatus::NotAMovie;
        return movie;
    }
    movie.status = GameMovieStatus::Loaded;
    return movie;
}

}  // namespace game

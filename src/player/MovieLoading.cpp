/*
 * Loads a movie into the control through the stream format. LoadPackageMovie reads a package entry
 * and wraps it in a FlashMemoryStream. LoadFromStream reads it back as a stream loader would,
 * checking the magic and the declared length, then hands the bytes to LoadMovie. Only a successful
 * load is followed by Play and show.
 */
#include "player/MovieLoading.h"

#include <QByteArray>
#include <cstring>
#include <vector>

#include "platform/MessageBox.h"
#include "player/CShockwaveFlash.h"
#include "player/FlashMemoryStream.h"
#include "settings/LauncherConfig.h"

namespace game {

namespace {

constexpr uint32_t MovieMagic = 0x55665566;
constexpr uint32_t ReadChunkBytes = 64 * 1024;

uint32_t LittleEndian32(const unsigned char* bytes) {
    // The top byte is cast first, so shifting it by 24 cannot land in int's sign bit.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// The loader's side of the stream: magic, length, then data until the stream says it is done.
bool ReadMovie(FlashMemoryStream& stream, QByteArray& movie) {
    unsigned char header[4];
    if (stream.Read(header, 4, nullptr) != StreamOk || LittleEndian32(header) != MovieMagic) {
        return false;
    }
    if (stream.Read(header, 4, nullptr) != StreamOk) {
        return false;
    }
    const uint32_t length = LittleEndian32(header);
    movie.reserve(static_cast<qsizetype>(length));
    unsigned char chunk[ReadChunkBytes];
    // Reads 64 KiB chunks until the first non-OK read, which the stream returns once no bytes are
    // left.
    for (;;) {
        uint32_t got = 0;
        if (stream.Read(chunk, sizeof chunk, &got) != StreamOk) {
            break;
        }
        movie.append(reinterpret_cast<const char*>(chunk), got);
    }
    // Example: a stream declaring 10 bytes that yields only 8 fails here.
    return static_cast<uint32_t>(movie.size()) == length;
}

}  // namespace

bool LoadFromStream(CShockwaveFlash* control, FlashMemoryStream& stream) {
    QByteArray movie;
    if (control == nullptr || !ReadMovie(stream, movie)) {
        return false;
    }
    control->LoadMovie(std::move(movie));
    return true;
}

bool LoadPackageMovie(CShockwaveFlash* control, const std::string& entryName,
                      const settings::LauncherConfig& config,
                      const settings::ShowMessageFn& showMessage) {
    if (control == nullptr || entryName.empty()) {
        return false;
    }
    std::vector<unsigned char> bytes;
    if (!config.ReadPackageEntry(entryName, bytes)) {
        // The caller's message function wins; without one, a platform message box shows the same
        // error.
        if (showMessage) {
            showMessage("读取图片失败", "启动失败");
        } else {
            platform::ShowMessageBox("读取图片失败", "启动失败");
        }
        return false;
    }
    // The vector outlives the stream, which only borrows its bytes.
    FlashMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (!LoadFromStream(control, stream)) {
        return false;
    }
    // Playback and showing happen only after the movie has been handed over.
    control->Play();
    control->show();
    return true;
}

}  // namespace game

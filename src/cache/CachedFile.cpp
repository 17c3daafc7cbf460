/*
 * Opens cache files read-only and reads them back with their head unscrambled, keeping the
 * file-system identity seen at open time. Open and IdentityAt both turn a stat result into a
 * FileIdentity through IdentityOf, so a caller can compare the two to tell whether a path still
 * names the file already open. Reads use pread at explicit offsets, so holders of the shared
 * descriptor do not disturb one another's file position.
 */
#include "cache/CachedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "cache/ScrambleHead.h"

namespace cache {
namespace {

// Each pread asks for at most 1 MiB, so reading 3 MiB takes at least three calls.
constexpr size_t MaxReadBytes = size_t{1} << 20;
constexpr int64_t NanosecondsPerSecond = 1000000000;

int64_t Nanoseconds(const timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * NanosecondsPerSecond + time.tv_nsec;
}

// Loops until size bytes are in, retrying on EINTR, and stops early at end of file or on any other
// error; for example, asking 150 bytes of a file shrunk to 100 returns 100.
size_t ReadAt(int handle, uint8_t* into, size_t size, off_t offset) {
    size_t got = 0;
    while (got < size) {
        ssize_t read = ::pread(handle, into + got, std::min(size - got, MaxReadBytes),
                               offset + static_cast<off_t>(got));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            break;
        }
        got += static_cast<size_t>(read);
    }
    return got;
}

FileIdentity IdentityOf(const struct stat& info) {
    return {info.st_dev, info.st_ino, static_cast<int64_t>(info.st_size), Nanoseconds(info.st_mtim),
            Nanoseconds(info.st_ctim)};
}

}  // namespace

std::optional<CachedFile> CachedFile::Open(const std::string& path) {
    hoplib::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    // fstat on the descriptor rather than the path, so the identity describes the file actually
    // opened.
    if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return CachedFile(std::make_shared<const hoplib::UniqueFd>(std::move(file)), IdentityOf(info));
}

std::optional<FileIdentity> CachedFile::IdentityAt(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return IdentityOf(info);
}

size_t CachedFile::ReadPlain(uint8_t* into) const {
    // Uses the size recorded at open, so bytes appended since then are not read.
    size_t got = ReadAt(m_file->Get(), into, static_cast<size_t>(m_identity.size), 0);
    // Unscrambles only the bytes actually read.
    ScrambleHead(into, got);
    return got;
}

size_t CachedFile::ReadPlainHead(uint8_t* into) const {
    // A 100-byte file reads 100 bytes; a 10000-byte file reads 256.
    size_t head = std::min(static_cast<size_t>(m_identity.size), ScrambledHeadBytes);
    size_t got = ReadAt(m_file->Get(), into, head, 0);
    ScrambleHead(into, got);
    return got;
}

}  // namespace cache

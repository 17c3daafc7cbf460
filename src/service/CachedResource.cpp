#include "service/CachedResource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "service/FileHash.h"
#include "service/ScrambleHead.h"
#include "support/Utf8.h"

namespace service {
namespace {

using hoplib::inet::socket::CDataPacket;

constexpr size_t MaxReadBytes = size_t{1} << 20;

class FileDescriptor {
public:
    explicit FileDescriptor(int handle) : m_handle(handle) {}
    ~FileDescriptor() {
        if (m_handle >= 0) {
            ::close(m_handle);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_handle; }

private:
    int m_handle;
};

// Reads into the room behind the packet's data end, up to the size the file had when opened; a
// file that shrinks meanwhile yields what is there. Nothing when it is not a readable regular file.
std::optional<size_t> ReadRegularFile(const std::wstring& path, CDataPacket& packet) {
    std::string narrow = hoplib::string::WideToUtf8(path);
    // Non-blocking, so something other than a file at the path (a FIFO) cannot stall the data
    // thread before the regular-file check below.
    FileDescriptor file(::open(narrow.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    auto size = static_cast<size_t>(info.st_size);
    uint8_t* room = packet.ReserveTail(size);
    size_t got = 0;
    while (got < size) {
        ssize_t read = ::read(file.Get(), room + got, std::min(size - got, MaxReadBytes));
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

int32_t HashOfPlainBytes(HashKind kind, const uint8_t* plain, size_t size) {
    switch (kind) {
        case HashKind::Content:
            return Crc32Of(plain, size);
        case HashKind::Size:
            return static_cast<int32_t>(static_cast<uint32_t>(size));
        case HashKind::None:
            break;
    }
    return 0;
}

}  // namespace

std::optional<size_t> AppendCurrentCachedResource(const std::wstring& path, HashKind kind,
                                                  int32_t expectedHash, CDataPacket& packet) {
    std::optional<size_t> got = ReadRegularFile(path, packet);
    if (!got) {
        return std::nullopt;
    }
    uint8_t* plain = packet.DataEnd();
    ScrambleHead(plain, *got);
    if (HashOfPlainBytes(kind, plain, *got) != expectedHash) {
        return std::nullopt;
    }
    packet.CommitTail(*got);
    return got;
}

}  // namespace service

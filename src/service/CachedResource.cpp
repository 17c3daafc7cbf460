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

// Reads up to the size the file had when opened; a file that shrinks meanwhile yields what is
// there.
bool ReadRegularFile(const std::wstring& path, std::vector<uint8_t>& bytes) {
    std::string narrow = hoplib::string::WideToUtf8(path);
    FileDescriptor file(::open(narrow.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    auto size = static_cast<size_t>(info.st_size);
    bytes.resize(size);
    size_t got = 0;
    while (got < size) {
        ssize_t read = ::read(file.Get(), bytes.data() + got, std::min(size - got, MaxReadBytes));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            break;
        }
        got += static_cast<size_t>(read);
    }
    bytes.resize(got);
    return true;
}

int32_t HashOfPlainBytes(HashKind kind, const std::vector<uint8_t>& plain) {
    switch (kind) {
        case HashKind::Content:
            return Crc32Of(plain.data(), plain.size());
        case HashKind::Size:
            return static_cast<int32_t>(static_cast<uint32_t>(plain.size()));
        case HashKind::None:
            break;
    }
    return 0;
}

}  // namespace

bool ReadCurrentCachedResource(const std::wstring& path, int32_t expectedHash,
                               std::vector<uint8_t>& plain) {
    if (!ReadRegularFile(path, plain)) {
        return false;
    }
    ScrambleHead(plain.data(), plain.size());
    return HashOfPlainBytes(HashKindOf(path.c_str()), plain) == expectedHash;
}

}  // namespace service

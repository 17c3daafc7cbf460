#include "service/WholeFileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "support/UniqueFd.h"

namespace service {

namespace {

constexpr const char* TemporarySuffix = ".writing";

int WriteAll(int handle, const void* bytes, size_t size) {
    const char* next = static_cast<const char*>(bytes);
    size_t left = size;
    while (left > 0) {
        const ssize_t written = ::write(handle, next, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return ENOSPC;
        }
        next += written;
        left -= static_cast<size_t>(written);
    }
    return 0;
}

int WriteAndClose(const std::string& path, const void* bytes, size_t size) {
    hoplib::UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file.IsOpen()) {
        return errno;
    }
    if (const int error = bytes != nullptr ? WriteAll(file.Get(), bytes, size) : 0) {
        return error;
    }
    // Some file systems report a lost write only when the data reaches the disk; the rename must
    // not put a file in place that is not all there.
    return ::fsync(file.Get()) == 0 ? 0 : errno;
}

}  // namespace

int WriteWholeFileReplacing(const std::string& path, const void* bytes, size_t size) {
    const std::string temporary = path + TemporarySuffix;
    int error = WriteAndClose(temporary, bytes, size);
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
    }
    return error;
}

}  // namespace service

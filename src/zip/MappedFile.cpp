/*
 * Maps a whole regular file read-only and owns its descriptor and mapping together. Open releases
 * whatever was held before, a move hands both over and leaves the source empty, and Reset unmaps
 * and closes, so the destructor frees each one exactly once.
 */
#include "zip/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace settings {

MappedFile::~MappedFile() {
    Reset();
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        Reset();
        m_fd = std::exchange(other.m_fd, -1);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

MapResult MappedFile::Open(const std::string& path) {
    Reset();
    // O_CLOEXEC keeps the descriptor out of child processes started later.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return MapResult::OpenFailed;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return MapResult::OpenFailed;
    }
    // An empty file has nothing to map.
    if (status.st_size <= 0) {
        ::close(fd);
        // mmap refuses a length of 0, so an empty file is reported as a mapping failure without
        // trying to map it.
        return MapResult::MappingFailed;
    }
    const auto size = static_cast<size_t>(status.st_size);
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED) {
        // errno is saved before close can overwrite it. ENOMEM means there is no room for the view
        // in the address space.
        const int error = errno;
        ::close(fd);
        return error == ENOMEM ? MapResult::ViewFailed : MapResult::MappingFailed;
    }
    m_fd = fd;
    m_data = static_cast<const unsigned char*>(view);
    m_size = size;
    return MapResult::Mapped;
}

void MappedFile::Reset() {
    if (m_data != nullptr) {
        ::munmap(const_cast<unsigned char*>(m_data), m_size);
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
    m_data = nullptr;
    m_size = 0;
}

}  // namespace settings

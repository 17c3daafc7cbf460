/*
 * Implements the shared stream helpers and a file-descriptor stream. CBaseStream builds GetSize
 * and CopyFrom from the virtual Seek, Read and Write, so any subclass that supplies those three
 * gets both. CHandleStream maps them onto lseek, read and write over m_handle and returns -1 when
 * no descriptor is held. CFileStream opens a path, converted to UTF-8, into that descriptor and
 * closes it on destruction.
 */
#include "support/Stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "support/Utf8.h"

namespace hoplib::stream {

namespace {
constexpr int64_t CopyChunkBytes = 8192;
}

// Seeks to the end to learn the size, then back to the remembered position, so the caller's
// position is unchanged; a failed first seek returns -1 before anything moves.
int64_t CBaseStream::GetSize() {
    int64_t position = Seek(0, SeekCurrent);
    if (position < 0) {
        return -1;
    }
    int64_t size = Seek(0, SeekEnd);
    Seek(position, SeekBegin);
    return size;
}

int64_t CBaseStream::CopyFrom(CBaseStream& source, int64_t count) {
    int64_t remembered = source.Seek(0, SeekCurrent);
    if (count == 0) {
        source.Seek(0, SeekBegin);
        count = source.GetSize();
    }
    if (count <= 0) {
        return count;
    }
    auto buffer = std::make_unique<char[]>(CopyChunkBytes);
    int64_t total = 0;
    do {
        // Each pass reads at most 8192 bytes, fewer for the last piece; a read of 0 at the end or
        // -1 on failure stops the copy early, and the bytes moved so far are returned.
        int64_t got = source.Read(buffer.get(), std::min(CopyChunkBytes, count - total));
        if (got <= 0) {
            break;
        }
        Write(buffer.get(), got);
        total += got;
    } while (total < count);
    source.Seek(remembered, SeekBegin);
    return total;
}

bool CHandleStream::SetSize(int64_t size) {
    if (Seek(size, SeekBegin) < 0) {
        return false;
    }
    return ftruncate(m_handle, size) == 0;
}

int64_t CHandleStream::Seek(int64_t offset, int origin) {
    if (m_handle < 0) {
        return -1;
    }
    int whence = origin == SeekBegin ? SEEK_SET : origin == SeekCurrent ? SEEK_CUR : SEEK_END;
    off_t result = lseek(m_handle, offset, whence);
    return result < 0 ? -1 : static_cast<int64_t>(result);
}

int64_t CHandleStream::Read(void* buffer, int64_t count) {
    if (m_handle < 0) {
        return -1;
    }
    auto wanted = static_cast<uint32_t>(count);
    ssize_t got;
    // read is retried when a signal interrupts it before any data arrives.
    do {
        got = read(m_handle, buffer, wanted);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<int64_t>(got);
}

int64_t CHandleStream::Write(const void* buffer, int64_t count) {
    if (m_handle < 0) {
        return -1;
    }
    auto remaining = static_cast<uint32_t>(count);
    const char* bytes = static_cast<const char*>(buffer);
    int64_t total = 0;
    while (remaining > 0) {
        ssize_t put = write(m_handle, bytes + total, remaining);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A failure after some bytes went out reports the partial total rather than -1.
            return total > 0 ? total : -1;
        }
        total += put;
        remaining -= static_cast<uint32_t>(put);
    }
    return total;
}

CFileStream::CFileStream(const std::wstring& path, unsigned mode) : m_path(path) {
    std::string narrow = string::WideToUtf8(path);
    int flags = O_CLOEXEC;
    if (mode & ModeCreate) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
        bool readAccess = (mode & (ModeRead | ModeShareRead)) != 0;
        bool writeAccess = (mode & (ModeWrite | ModeShareWrite)) != 0;
        flags |= readAccess && writeAccess ? O_RDWR : writeAccess ? O_WRONLY : O_RDONLY;
    }
    m_handle = open(narrow.c_str(), flags, 0644);
}

CFileStream::~CFileStream() {
    if (m_handle >= 0) {
        close(m_handle);
    }
}

}  // namespace hoplib::stream

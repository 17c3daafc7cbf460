#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "support/UniqueFd.h"

namespace cache {

// What the file system says about a file, enough to tell that it has not changed: replacing it
// by rename gives a new inode, and writing to it moves its change time, which user space cannot
// set back.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;

    bool operator==(const FileIdentity&) const = default;
    // The later of the modification and change times.
    int64_t LastChangeNs() const { return modifiedNs > changedNs ? modifiedNs : changedNs; }
};

// A cache file opened for reading. Its bytes are stored with the head scrambled; the reads below
// give the plain bytes.
class CachedFile {
public:
    // Nothing when path cannot be opened or is not a regular file. Opening never blocks, so a
    // FIFO at the path cannot stall the caller.
    static std::optional<CachedFile> Open(const std::string& path);
    // What the file system says of the regular file path names now, without opening it; nothing
    // when there is none.
    static std::optional<FileIdentity> IdentityAt(const std::string& path);

    // A file already open, with the identity it had when opened.
    CachedFile(hoplib::SharedFd file, const FileIdentity& identity)
        : m_file(std::move(file)), m_identity(identity) {}

    const FileIdentity& Identity() const { return m_identity; }
    const hoplib::SharedFd& Descriptor() const { return m_file; }

    // Reads the whole file as it was when opened into into (room for Identity().size bytes),
    // unscrambling its head. The count read: fewer when the file shrank meanwhile.
    size_t ReadPlain(uint8_t* into) const;
    // Reads the first min(size, 256) bytes, unscrambled. The count read.
    size_t ReadPlainHead(uint8_t* into) const;

private:
    hoplib::SharedFd m_file;
    FileIdentity m_identity;
};

}  // namespace cache

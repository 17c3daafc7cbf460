#pragma once

#include <cstdint>
#include <string>

namespace hoplib::stream {

constexpr int SeekBegin = 0;
constexpr int SeekCurrent = 1;
constexpr int SeekEnd = 2;

class CBaseStream {
public:
    virtual ~CBaseStream() = default;
    // -1 when the position or size cannot be taken.
    virtual int64_t GetSize();
    virtual bool SetSize(int64_t) { return false; }
    virtual int64_t Seek(int64_t offset, int origin) = 0;
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Copies count bytes from the source's current position; count 0 copies the whole source from
    // its beginning. The source's position is restored afterwards.
    virtual int64_t CopyFrom(CBaseStream& source, int64_t count);
};

// Stream over an OS file descriptor (-1 when none). Reads and writes take the count as 32 bits.
class CHandleStream : public CBaseStream {
public:
    explicit CHandleStream(int handle = -1) : m_handle(handle) {}

    int Handle() const { return m_handle; }
    bool SetSize(int64_t size) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;

protected:
    int m_handle;
};

// Mode flags of CFileStream.
constexpr unsigned ModeRead = 0x1;
constexpr unsigned ModeWrite = 0x2;
constexpr unsigned ModeShareRead = 0x100;
constexpr unsigned ModeShareWrite = 0x200;
constexpr unsigned ModeShareDelete = 0x400;
constexpr unsigned ModeCreate = 0x1000;
// Open an existing file for reading and writing, shared for reading.
constexpr unsigned ModeOpenReadWrite = 0x103;
// Create or truncate.
constexpr unsigned ModeCreateNew = 0x1002;

class CFileStream : public CHandleStream {
public:
    CFileStream(const std::wstring& path, unsigned mode);
    ~CFileStream() override;
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

}  // namespace hoplib::stream

#pragma once

#include <cstddef>

namespace hoplib::string {

class CAnsiString;

// Owns one heap buffer holding a terminated UTF-8 (8-bit) text, or null.
class CAnsiString {
public:
    explicit CAnsiString(const char* text = nullptr);
    virtual ~CAnsiString();
    CAnsiString(const CAnsiString&) = delete;
    CAnsiString& operator=(const CAnsiString&) = delete;

    // A size above 0 reallocates the buffer to that many bytes; 0 frees it.
    virtual void Realloc(size_t bytes);
    char* Data() const { return m_data; }

private:
    char* m_data = nullptr;
};

// Owns one heap buffer holding a terminated wide text, or null.
class CWideString {
public:
    explicit CWideString(const wchar_t* text = nullptr);
    virtual ~CWideString();
    CWideString(const CWideString&) = delete;
    CWideString& operator=(const CWideString&) = delete;

    virtual void Realloc(size_t bytes);
    wchar_t* Data() const { return m_data; }

    // Converts to 8-bit text into target, or into a new string owned by the caller when target is
    // null. An empty or null source gives an empty text.
    CAnsiString* ToAnsi(CAnsiString* target) const;

private:
    wchar_t* m_data = nullptr;
};

}  // namespace hoplib::string

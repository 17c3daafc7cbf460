/*
 * Holds terminated texts in malloc'd buffers owned by each object and converts wide text to UTF-8.
 * Both classes size their buffer only through Realloc, which uses one shared helper.
 */
#include "support/WideString.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "support/Utf8.h"

namespace hoplib::string {

namespace {
// A size of 0 frees the buffer and leaves it null. A failed realloc throws std::bad_alloc, and
// since realloc keeps the old block on failure, the old buffer stays owned.
template <typename Char>
void ReallocBuffer(Char*& data, size_t bytes) {
    if (bytes == 0) {
        std::free(data);
        data = nullptr;
        return;
    }
    void* grown = std::realloc(data, bytes);
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    data = static_cast<Char*>(grown);
}
}  // namespace

CAnsiString::CAnsiString(const char* text) {
    if (text != nullptr) {
        size_t bytes = std::strlen(text) + 1;
        Realloc(bytes);
        std::memcpy(m_data, text, bytes);
    }
}

CAnsiString::~CAnsiString() {
    std::free(m_data);
}

void CAnsiString::Realloc(size_t bytes) {
    ReallocBuffer(m_data, bytes);
}

CWideString::CWideString(const wchar_t* text) {
    if (text != nullptr) {
        size_t units = std::wcslen(text) + 1;
        Realloc(units * sizeof(wchar_t));
        std::wmemcpy(m_data, text, units);
    }
}

CWideString::~CWideString() {
    std::free(m_data);
}

void CWideString::Realloc(size_t bytes) {
    ReallocBuffer(m_data, bytes);
}

CAnsiString* CWideString::ToAnsi(CAnsiString* target) const {
    if (target == nullptr) {
        target = new CAnsiString();
    }
    std::string narrow = m_data != nullptr ? WideToUtf8(m_data) : std::string();
    // Makes room for the converted bytes and the terminator, which is copied with them.
    target->Realloc(narrow.size() + 1);
    std::memcpy(target->Data(), narrow.c_str(), narrow.size() + 1);
    return target;
}

}  // namespace hoplib::string

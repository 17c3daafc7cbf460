#pragma once

#include <SimpleIni.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace settings {

// Settings text in UTF-8; section and key names match in any letter case.
class IniReader {
public:
    IniReader();

    // A leading UTF-8 byte order mark is skipped. false when the text cannot be parsed.
    bool Load(std::string_view text);

    // The stored value, or the default when the section or key is absent. The result lives as long
    // as the reader.
    const char* GetString(const char* section, const char* key, const char* defaultValue) const;

    // Leading blanks, optional sign, digits; reading stops at the first other character; no digits
    // reads as 0. The default when the key is absent.
    int32_t GetInt(const char* section, const char* key, int32_t defaultValue) const;

    // Text of at most capacity - 1 bytes, cut on a character boundary.
    std::string GetText(const char* section, const char* key, const char* defaultValue,
                        size_t capacity) const;

    bool GetFlag(const char* section, const char* key) const {
        return GetInt(section, key, 0) >= 1;
    }

private:
    CSimpleIniA m_store;
};

// The integer reading of GetInt, on a plain text.
int32_t ReadLeadingInt(const char* text);

}  // namespace settings

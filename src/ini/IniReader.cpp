/*
 * Wraps a SimpleIni store for settings text. Load strips a UTF-8 byte order mark and parses, and
 * the getters read values by section and key, falling back to a default. GetInt and GetFlag parse
 * numbers with ReadLeadingInt, which saturates to the int32_t range.
 */
#include "ini/IniReader.h"

#include <limits>

#include "support/Utf8.h"

namespace settings {

namespace {
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
}

IniReader::IniReader() : m_store(/*isUtf8=*/true, /*multiKey=*/false, /*multiLine=*/false) {}

bool IniReader::Load(std::string_view text) {
    if (text.starts_with(Utf8ByteOrderMark)) {
        text.remove_prefix(Utf8ByteOrderMark.size());
    }
    m_store.SetUnicode(true);
    return m_store.LoadData(text.data(), text.size()) >= 0;
}

const char* IniReader::GetString(const char* section, const char* key,
                                 const char* defaultValue) const {
    return m_store.GetValue(section, key, defaultValue);
}

int32_t IniReader::GetInt(const char* section, const char* key, int32_t defaultValue) const {
    // nullptr as the default tells an absent key apart from a present but empty one, which reads
    // as 0.
    const char* value = m_store.GetValue(section, key, nullptr);
    return value == nullptr ? defaultValue : ReadLeadingInt(value);
}

std::string IniReader::GetText(const char* section, const char* key, const char* defaultValue,
                               size_t capacity) const {
    std::string_view value = GetString(section, key, defaultValue);
    return std::string(value.substr(0, hoplib::string::Utf8PrefixLength(value, capacity - 1)));
}

int32_t ReadLeadingInt(const char* text) {
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Saturate instead of overflowing on absurd values.
        if (value <= std::numeric_limits<int32_t>::max()) {
            value = value * 10 + (*text - '0');
        }
    }
    // Negated before the clamps, so "-2147483648" keeps its exact value while "-3000000000" clamps
    // to the minimum.
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

}  // namespace settings

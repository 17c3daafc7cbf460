/*
 * Converts between UTF-8 and wchar_t code points by hand and measures text for byte and UTF-16
 * limits. Decoding never fails: each malformed sequence yields U+FFFD and moves on by one byte.
 * Encoding replaces any value that is not a Unicode scalar before writing 1 to 4 bytes.
 */
#include "support/Utf8.h"

namespace hoplib::string {

namespace {
constexpr char32_t Replacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}
}  // namespace

std::wstring Utf8ToWide(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        // The lead byte gives the count of continuation bytes and its payload bits; for example C3
        // gives extra 1 and code 3, and with A9 following, (3 << 6) | 0x29 = 0xE9.
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
            minimum = 0x10000;
        } else {
            out.push_back(static_cast<wchar_t>(Replacement));
            ++i;
            continue;
        }
        // A sequence cut off by the end of the input is replaced, not read past.
        if (i + static_cast<size_t>(extra) >= utf8.size()) {
            out.push_back(static_cast<wchar_t>(Replacement));
            ++i;
            continue;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            if (!IsContinuation(next)) {
                valid = false;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Rejects overlong forms below the minimum for their length, values above U+10FFFF and
        // surrogates. Only the lead byte is skipped, so the bytes after it are decoded again, each
        // stray continuation giving its own U+FFFD.
        if (!valid || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(static_cast<wchar_t>(Replacement));
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(code));
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::string WideToUtf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t unit : wide) {
        auto code = static_cast<char32_t>(unit);
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            code = Replacement;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

size_t Utf16Length(std::wstring_view wide) {
    size_t units = 0;
    for (wchar_t unit : wide) {
        // Code points from U+10000 up take a surrogate pair in UTF-16.
        units += static_cast<char32_t>(unit) >= 0x10000 ? 2 : 1;
    }
    return units;
}

size_t Utf8PrefixLength(std::string_view utf8, size_t maxBytes) {
    if (utf8.size() <= maxBytes) {
        return utf8.size();
    }
    size_t cut = maxBytes;
    // Steps back from the first byte past the limit to a lead byte, so the prefix stops before it;
    // for 61 C3 A9 with maxBytes 2, byte 2 is a continuation and the result is 1.
    while (cut > 0 && IsContinuation(static_cast<unsigned char>(utf8[cut]))) {
        --cut;
    }
    return cut;
}

}  // namespace hoplib::string

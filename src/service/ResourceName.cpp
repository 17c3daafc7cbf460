/*
 * Checks and encodes requested resource names for fetch addresses: IsPlainResourceName rejects
 * control bytes, '\', '?' and '#', and PercentEncodedName keeps unreserved characters and '/' and
 * writes every other byte as %XX in uppercase hex.
 */
#include "service/ResourceName.h"

namespace service {
namespace {

constexpr unsigned char FirstPrintable = 0x20;
constexpr unsigned char Delete = 0x7F;

bool IsUnreservedOrSlash(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

bool IsPlainResourceName(std::string_view name) {
    for (char c : name) {
        // Without the unsigned cast, UTF-8 bytes from 0x80 up would compare as negative and be
        // rejected as control bytes.
        auto byte = static_cast<unsigned char>(c);
        if (byte < FirstPrintable || byte == Delete || c == '\\' || c == '?' || c == '#') {
            return false;
        }
    }
    return true;
}

std::string PercentEncodedName(std::string_view name) {
    static constexpr char HexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(name.size());
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (IsUnreservedOrSlash(byte)) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            // The high nibble comes first, then the low one: a space (0x20) becomes "%20".
            encoded.push_back(HexDigits[byte >> 4]);
            encoded.push_back(HexDigits[byte & 0x0F]);
        }
    }
    return encoded;
}

}  // namespace service

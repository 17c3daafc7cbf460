/*
 * Normalises a content-server base address so the stored form ends in '/'.
 */
#include "app/CdnAddress.h"

namespace app {

namespace {

constexpr size_t CdnAddressBytes = 259;

}  // namespace

std::optional<std::string> NormalizeCdnAddress(const std::string& address) {
    if (address.size() < 2) {
        return std::nullopt;
    }
    // The cut comes before the '/' is added, so a result can reach 260 bytes.
    std::string stored = address.substr(0, CdnAddressBytes);
    if (stored.back() == '\\') {
        stored.back() = '/';
    } else if (stored.back() != '/') {
        stored += '/';
    }
    return stored;
}

}  // namespace app

/*
 * Reads the system's interface list to give a hardware address that does not depend on listing
 * order, and formats such an address as dashed hex text. Only link-layer entries that are not
 * loopback and carry at least six address bytes count, and the deleter frees the list on every
 * path that returns.
 */
#include "bridge/AdapterAddress.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace game {

namespace {

struct IfAddrsDeleter {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

}  // namespace

HardwareAddress FirstAdapterAddress() {
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) {
        return {};
    }
    const std::unique_ptr<ifaddrs, IfAddrsDeleter> list(raw);
    // Sorted by name so that the choice does not depend on the kernel's listing order.
    std::map<std::string, HardwareAddress> adapters;
    for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // Shorter link addresses are skipped so that the six-byte copy below never reads past the
        // length sll_addr reports.
        if (link->sll_halen < 6) {
            continue;
        }
        HardwareAddress address{};
        std::memcpy(address.data(), link->sll_addr, address.size());
        // emplace keeps the first entry for a name, so a repeated name does not replace it.
        adapters.emplace(entry->ifa_name, address);
    }
    return adapters.empty() ? HardwareAddress{} : adapters.begin()->second;
}

std::string HardwareAddressText(const HardwareAddress& address) {
    char text[18];
    std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", address[0], address[1],
                  address[2], address[3], address[4], address[5]);
    return text;
}

}  // namespace game

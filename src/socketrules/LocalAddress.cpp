/*
 * Decides whether an address is local, turning an IPv4-mapped IPv6 address into IPv4 first so that
 * both forms go through the same IPv4 checks.
 */
#include "socketrules/LocalAddress.h"

namespace game {

bool IsLocalAddress(const QHostAddress& address) {
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (isIpv4) {
        const QHostAddress plain(ipv4);
        return plain.isLoopback() || plain.isLinkLocal() || (ipv4 >> 24) == 0;
    }
    return address.isNull() || address.isLoopback() || address.isLinkLocal() ||
           address == QHostAddress(QHostAddress::AnyIPv6);
}

}  // namespace game

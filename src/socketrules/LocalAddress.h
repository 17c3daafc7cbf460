#pragma once

#include <QHostAddress>

namespace game {

// Loopback, link-local or unspecified (0.0.0.0/8, ::), IPv4-mapped IPv6 forms included: places a
// remote name must not lead the movie's sockets to.
bool IsLocalAddress(const QHostAddress& address);

}  // namespace game

#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <cstdint>

namespace game {

enum class PolicyVerdict {
    NoPolicy,    // the answer is no socket policy document
    NotCovered,  // a policy, but none of its rules lets any domain reach the port
    Allowed,     // an <allow-access-from domain="*"> whose to-ports holds the port
};

// Reads a socket policy answer (up to its first zero byte) for a connection to port. Only rules
// for every domain count: the player page has no domain of its own that a rule could name.
PolicyVerdict ReadSocketPolicy(QByteArrayView answer, uint16_t port);

// Whether a policy on port 843 lets the host's ports answer for themselves: false when its
// <site-control permitted-cross-domain-policies> is "none" or "master-only".
bool PermitsOtherPolicies(QByteArrayView masterAnswer);

// Whether a to-ports value ("*", "80", "9000-9010", comma lists of these) holds port.
bool PortsCover(QStringView toPorts, uint16_t port);

}  // namespace game

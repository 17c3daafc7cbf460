#pragma once

#include <string_view>

namespace game {

// The largest policy file read; a longer one allows nothing.
inline constexpr size_t CrossDomainPolicyMaxBytes = 64 * 1024;

// Whether a master policy file (an origin's /crossdomain.xml) lets movies from anywhere load from
// its origin: a <cross-domain-policy> holding <allow-access-from domain="*"/>, not switched off by
// <site-control permitted-cross-domain-policies="none"/>.
bool CrossDomainPolicyAllowsEveryDomain(std::string_view xml);

}  // namespace game

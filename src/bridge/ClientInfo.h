#pragma once

#include <string>

namespace game {

class IMovieCaller;

// Public address sent when the echo page cannot tell it.
inline constexpr char FallbackPublicAddress[] = "127.0.0.1";

// Gathers the adapter address, the public address (from the page at ipEchoUrl) and the from
// setting and sends them to the movie as event 5.
void SendClientInfo(IMovieCaller& caller, const std::string& ipEchoUrl, const std::string& from);

}  // namespace game

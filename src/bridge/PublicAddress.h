#pragma once

#include <string>

namespace game {

enum PublicAddressStatus : int {
    PublicAddressFound = 0,
    PublicAddressUnreachable = -1,
    PublicAddressMissing = -2,
};

// Asks the IP-echo page at url for the client's public address: the text between the first "["
// and the first "]" of the first answer line holding both. Synchronous.
PublicAddressStatus QueryPublicAddress(const std::string& url, std::string& address);

// The address in an echo page's answer; false when no line holds one.
bool FindEchoedAddress(const std::string& answer, std::string& address);

}  // namespace game

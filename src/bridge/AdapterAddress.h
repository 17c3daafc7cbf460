#pragma once

#include <array>
#include <string>

namespace game {

using HardwareAddress = std::array<unsigned char, 6>;

// The hardware address of the first network adapter that is not loopback, adapters taken in name
// order; six zero bytes when there is none or the list cannot be read.
HardwareAddress FirstAdapterAddress();

// "xx-xx-xx-xx-xx-xx" in lowercase hexadecimal.
std::string HardwareAddressText(const HardwareAddress& address);

}  // namespace game

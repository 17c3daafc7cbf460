#include "bridge/ClientInfo.h"

#include "bridge/AdapterAddress.h"
#include "bridge/MovieCall.h"
#include "bridge/PublicAddress.h"

namespace game {

void SendClientInfo(IMovieCaller& caller, const std::string& ipEchoUrl, const std::string& from) {
    std::string publicAddress;
    if (QueryPublicAddress(ipEchoUrl, publicAddress) != PublicAddressFound) {
        publicAddress = FallbackPublicAddress;
    }
    CallMovie(caller, ClientInformation, "%s,%s,%s",
              HardwareAddressText(FirstAdapterAddress()).c_str(), publicAddress.c_str(),
              from.c_str());
}

}  // namespace game

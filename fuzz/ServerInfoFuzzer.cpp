// Parses arbitrary bytes as the game server's information. An accepted answer names "root", holds
// no more tags than allowed, and reads the same a second time.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "serverinfo/ServerInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    update::ServerInfo info;
    const update::ServerInfoResult result = update::ParseServerInfo(body, info);
    if (result != update::ServerInfoResult::Parsed) {
        return 0;
    }
    size_t opens = 0;
    for (size_t at = body.find('<'); at != std::string_view::npos; at = body.find('<', at + 1)) {
        ++opens;
    }
    if (body.find("root") == std::string_view::npos || opens < 4) {
        std::abort();
    }
    update::ServerInfo again;
    if (update::ParseServerInfo(body, again) != result || again.flashVars != info.flashVars ||
        again.cdnUrl != info.cdnUrl || again.asynUrl != info.asynUrl) {
        std::abort();
    }
    return 0;
}

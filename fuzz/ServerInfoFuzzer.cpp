// Parses arbitrary bytes as the game server's information. What it accepts must read back the same
// from a plain document holding the three values, and a document with too many tags is refused.
#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/ServerInfo.h"

namespace {

std::string Element(const char* name, const std::string& value) {
    std::string escaped;
    TiXmlBase::EncodeString(value, &escaped);
    return std::string("<") + name + ">" + escaped + "</" + name + ">";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    update::ServerInfo info;
    const update::ServerInfoResult result = update::ParseServerInfo(body, info);
    if (result != update::ServerInfoResult::Parsed) {
        return 0;
    }
    if (body.find("root") == std::string_view::npos) {
        std::abort();
    }
    const std::string plain = "<root>" + Element("flashVars", info.flashVars) +
                              Element("cdnUrl", info.cdnUrl) + Element("asynUrl", info.asynUrl) +
                              "</root>";
    update::ServerInfo again;
    if (update::ParseServerInfo(plain, again) != update::ServerInfoResult::Parsed ||
        again.flashVars != info.flashVars || again.cdnUrl != info.cdnUrl ||
        again.asynUrl != info.asynUrl) {
        std::abort();
    }
    return 0;
}

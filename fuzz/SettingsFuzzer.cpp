// Loads arbitrary text as config/cg.txt and reads every setting from it as LoadSettings does;
// texts must stay within their capacities and the numbered lists must match their counts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ini/IniReader.h"
#include "settings/LauncherSettings.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    settings::IniReader ini;
    if (!ini.Load(std::string_view(reinterpret_cast<const char*>(data), size))) {
        return 0;
    }
    settings::LauncherSettings loaded;
    settings::SettingsResult result = settings::ReadLauncherSettings(ini, loaded);
    Check(loaded.title.size() < 128 && loaded.suffix.size() < 48 && loaded.spid.size() < 20 &&
          loaded.aesKey.size() < 32);
    if (result == settings::SettingsResult::BadKeyLength) {
        return 0;
    }
    Check(loaded.aesKey.size() == settings::AesKeyBytes);
    Check(loaded.tipmsgs.size() == 5 && loaded.edgeImages.size() == 8);
    if (result == settings::SettingsResult::NoLinks) {
        Check(loaded.linkCount < 1);
        return 0;
    }
    for (const settings::LinkItem& link : loaded.links) {
        Check(link.url.size() < 256);
    }
    for (const settings::GameButtonItem& button : loaded.gameButtons) {
        Check(button.title.size() < 32 && button.url.size() < 256 && button.tips.size() < 32);
    }
    return 0;
}

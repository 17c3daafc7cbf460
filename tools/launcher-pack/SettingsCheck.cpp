/*
 * Reports the first reason a client would refuse the package's settings, reading the archive
 * through the same settings library the client uses. It locates config/cg.txt, reads it whole up
 * to a size cap, loads it as INI text and parses the global socketTargets value. It returns an
 * empty string when every step passes, and otherwise a one-line message naming the step that
 * failed.
 */
#include "SettingsCheck.h"

#include <vector>

#include "settings/IniReader.h"
#include "settings/SocketTargets.h"
#include "settings/ZipReader.h"
#include "settings/ZipWholeEntry.h"

namespace pack {

namespace {

// Upper limit on the settings entry passed to ReadWholeZipEntry: 1 << 20 = 1048576 bytes.
constexpr uint32_t MaxSettingsBytes = 1u << 20;

}  // namespace

std::string SettingsProblem(const std::string& archive) {
    settings::ZipArchivePtr zip(
        settings::OpenZip(archive.data(), static_cast<uint32_t>(archive.size())));
    int index = -1;
    settings::ZipEntryInfo info;
    std::vector<unsigned char> text;
    if (!zip ||
        settings::FindZipEntry(zip.get(), L"config/cg.txt", false, &index, &info) !=
            settings::ZipOk ||
        settings::ReadWholeZipEntry(zip.get(), index, MaxSettingsBytes, text) != settings::ZipOk) {
        return "config/cg.txt cannot be read";
    }
    settings::IniReader ini;
    if (!ini.Load(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()))) {
        return "config/cg.txt is not readable settings text";
    }
    // A missing socketTargets key is parsed as the empty string, so ParseSocketTargets decides
    // whether an absent key is acceptable.
    const settings::SocketTargetList targets =
        settings::ParseSocketTargets(ini.GetString("global", "socketTargets", ""));
    if (!targets.error.empty()) {
        return "config/cg.txt: socketTargets: " + targets.error;
    }
    return {};
}

}  // namespace pack

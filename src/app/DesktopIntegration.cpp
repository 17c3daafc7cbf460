/*
 * Registers the web engine's browser emulation value and keeps a desktop launcher for the
 * executable. SetBrowserEmulation turns the engine version into a value through
 * BrowserEmulationValue and stores it with SetFeatureValue under FeatureControlKey plus the
 * feature name. EnsureDesktopShortcut returns early when the executable runs from the desktop or
 * FindShortcutTo finds a .desktop file with the same target, and otherwise writes one through
 * CreateShortcut.
 */
#include "app/DesktopIntegration.h"

#include <filesystem>
#include <system_error>

#include "platform/DesktopEntry.h"
#include "platform/RegistryStore.h"
#include "support/Log.h"

namespace app {

namespace {

constexpr const char* FeatureControlKey =
    "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\";
constexpr int ShortcutListLimit = 1001;
constexpr const char* ShortcutExtension = ".desktop";

}  // namespace

uint32_t BrowserEmulationValue(const std::string& versionText) {
    // Only the leading digits count. Example: "11.0.9600" gives 11, hence 10001; "7" gives 0, so
    // nothing is stored.
    long major = 0;
    for (char c : versionText) {
        if (c < '0' || c > '9') {
            break;
        }
        major = major * 10 + (c - '0');
        // Stopping past 100000 keeps a long run of digits from overflowing long; the value is then
        // far above 10 and maps to 10001.
        if (major > 100000) {
            break;
        }
    }
    if (major <= 7) {
        return 0;
    }
    switch (major) {
        case 8:
            return 8000;
        case 9:
            return 9000;
        case 10:
            return 10000;
        default:
            return 10001;
    }
}

bool SetFeatureValue(const std::string& feature, uint32_t value, const std::string& valueName) {
    platform::RegistryKey key;
    if (!key.Create(FeatureControlKey + feature) || !key.SetDword(valueName, value)) {
        hoplib::Log(hoplib::LogLevelError,
                    L"browser emulation value not stored: %s cannot be written", feature.c_str());
        return false;
    }
    return true;
}

void SetBrowserEmulation(const std::string& engineVersion, const std::string& executableName,
                         const DesktopMessageFn& showMessage) {
    // A version not starting with a digit would parse as 0; it is shown to the user instead of
    // being skipped without notice.
    if (engineVersion.empty() || engineVersion[0] < '0' || engineVersion[0] > '9') {
        showMessage("无法判断IE版本信息", "Error");
        return;
    }
    uint32_t value = BrowserEmulationValue(engineVersion);
    if (value != 0) {
        SetFeatureValue("FEATURE_BROWSER_EMULATION", value, executableName);
    }
}

bool FindShortcutTo(const std::string& target, const std::string& folder) {
    std::error_code code;
    int files = 0;
    // An error opening or advancing the iterator ends the scan with false, so a shortcut may then
    // be written even though one exists.
    for (std::filesystem::directory_iterator entry(folder, code), end; !code && entry != end;
         entry.increment(code)) {
        const std::filesystem::path& path = entry->path();
        if (path.extension() != ShortcutExtension || !entry->is_regular_file(code)) {
            continue;
        }
        if (platform::DesktopEntryTarget(path.string()) == target) {
            return true;
        }
        // Only regular files with the extension count toward the limit; after 1001 of them without
        // a match the search gives up.
        if (++files >= ShortcutListLimit) {
            break;
        }
    }
    return false;
}

void CreateShortcut(const std::string& target, const std::string& shortcutPath) {
    platform::WriteDesktopEntry(target, shortcutPath);
}

void EnsureDesktopShortcut(const std::string& executablePath, const std::string& desktopFolder,
                           const std::string& initname) {
    const std::filesystem::path executable(executablePath);
    // An exact string comparison, case included, unlike the ASCII case-insensitive desktop test in
    // CacheBase.
    if (executable.parent_path().string() + "/" == desktopFolder + "/") {
        return;
    }
    if (FindShortcutTo(executablePath, desktopFolder)) {
        return;
    }
    std::string name = initname;
    if (name.empty()) {
        name = executable.filename().string();
        // Example: "launcher.bin.x86" becomes "launcher.bin"; a file name without a dot is used
        // whole.
        size_t dot = name.rfind('.');
        if (dot != std::string::npos) {
            name.resize(dot);
        }
    }
    CreateShortcut(executablePath, desktopFolder + "/" + name + ShortcutExtension);
}

}  // namespace app

/*
 * Checks a package's settings and files for mistakes the client would only show at run time.
 * CheckPackage parses the config/cg.txt text once and wraps the parser and the set of entry names
 * in a PackageView. It then runs each function of the Checks table in order, each appending errors
 * or warnings to one shared list. Settings that do not parse yield that single error instead.
 * HasErrors decides whether packing may go ahead, and FormatFinding adds the severity prefix for
 * printing.
 */
#include "PackageChecks.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "HttpAddress.h"
#include "ini/IniReader.h"
#include "ini/SocketTargets.h"
#include "settings/LauncherSettings.h"

namespace pack {

namespace {

constexpr const char* Global = "global";
constexpr int MaxPort = 65535;
// Link and game button types the client opens an address for.
constexpr int LinkButton = 1;
constexpr int LinkWebPage = 4;
constexpr int GameButtonLink = 1;
constexpr int GameButtonChangeableLink = 12;
// The update window's restart button: gamePic19, whose count names its pictures.
constexpr int RestartButtonPic = 19;

// Both members are references, valid only during the CheckPackage call that builds the view.
struct PackageView {
    const settings::IniReader& ini;
    const std::set<std::string>& entries;
};

using Findings = std::vector<Finding>;
using Check = void (*)(const PackageView&, Findings&);

void Error(Findings& findings, std::string text) {
    findings.push_back({Severity::Error, std::move(text)});
}

void Warn(Findings& findings, std::string text) {
    findings.push_back({Severity::Warning, std::move(text)});
}

// A null default tells an absent key from one set to empty text; an empty value counts as present.
bool HasKey(const PackageView& package, const char* section, const char* key) {
    return package.ini.GetString(section, key, nullptr) != nullptr;
}

// Missing keys give defaultValue, which is empty unless a caller passes one.
std::string Text(const PackageView& package, const char* section, const char* key,
                 const std::string& defaultValue = {}) {
    return package.ini.GetString(section, key, defaultValue.c_str());
}

// For example, Section("link", 3) gives "link3".
std::string Section(const char* kind, int number) {
    return kind + std::to_string(number);
}

// The numbered sections the client reads: 1 up to the count, within its bound.
int NumberedCount(const PackageView& package, const char* countKey) {
    // Negative or missing counts give 0, so no sections are read, and counts above the bound are
    // capped at MaxNumberedItems.
    return std::clamp(package.ini.GetInt(Global, countKey, 0), 0, settings::MaxNumberedItems);
}

void CheckAesKey(const PackageView& package, Findings& findings) {
    // A missing aesKey falls back to the client's default, so the default's length is what gets
    // checked.
    const std::string key = Text(package, Global, "aesKey", settings::LauncherSettings{}.aesKey);
    if (key.size() != settings::AesKeyBytes) {
        Error(findings,
              "aesKey is " + std::to_string(key.size()) + " bytes long; the client needs exactly " +
                  std::to_string(settings::AesKeyBytes) + " and stops at start with \"len error\"");
    }
}

void CheckConnectPort(const PackageView& package, Findings& findings) {
    // A missing key gets its own message. A value GetInt reads as 0 fails the range test below.
    if (!HasKey(package, Global, "connectPort")) {
        Error(findings,
              "connectPort is missing; every start would stop at \"Bind port fail\" (set the "
              "first local port the client tries, such as 18200)");
        return;
    }
    const int port = package.ini.GetInt(Global, "connectPort", 0);
    if (port < 1 || port > MaxPort) {
        Error(findings, "connectPort " + std::to_string(port) +
                            " is not a port (1 to 65535); every start would stop at \"Bind port "
                            "fail\"");
    }
}

void CheckLinkCount(const PackageView& package, Findings& findings) {
    // The raw count is tested here, not the clamped one.
    if (package.ini.GetInt(Global, "linkCount", 0) < 1) {
        Error(findings, "linkCount is missing or below 1; the client ends at start without a word");
    }
}

void ExpectAddress(const std::string& where, const std::string& value, Findings& findings) {
    if (!IsHttpAddress(value)) {
        Error(findings,
              where + " \"" + value + "\" is not an http:// or https:// address with a host");
    }
}

void CheckAddresses(const PackageView& package, Findings& findings) {
    const std::string firstUrl = Text(package, Global, "firstUrl");
    // Values shorter than two characters are not checked, the same threshold
    // CheckWebLauncherMarker uses for a set firstUrl.
    if (firstUrl.size() >= 2) {
        ExpectAddress("firstUrl", firstUrl, findings);
    }
    // Empty asks no page at all.
    const std::string ipEchoUrl = Text(package, Global, "ipEchoUrl");
    if (!ipEchoUrl.empty()) {
        ExpectAddress("ipEchoUrl", ipEchoUrl, findings);
    }
    for (int n = 1; n <= NumberedCount(package, "linkCount"); ++n) {
        const std::string section = Section("link", n);
        const int type = package.ini.GetInt(section.c_str(), "type", 0);
        // Only types 1 and 4 are checked. A missing url is checked as the LinkItem default.
        if (type == LinkButton || type == LinkWebPage) {
            ExpectAddress("[" + section + "] url",
                          Text(package, section.c_str(), "url", settings::LinkItem{}.url),
                          findings);
        }
    }
    for (int n = 1; n <= NumberedCount(package, "gameButtonCount"); ++n) {
        const std::string section = Section("gamebutton", n);
        const int type = package.ini.GetInt(section.c_str(), "type", 0);
        const std::string url = Text(package, section.c_str(), "url");
        // Type 12 is checked only when a url is given; an empty one is allowed.
        if (type == GameButtonLink || (type == GameButtonChangeableLink && !url.empty())) {
            ExpectAddress("[" + section + "] url", url, findings);
        }
    }
}

void CheckUpdateServer(const PackageView& package, Findings& findings) {
    // Server settings are checked only when updateKey is set.
    if (Text(package, Global, "updateKey").empty()) {
        return;
    }
    // The client adds the scheme unless the host starts with it, in any letter case.
    std::string server = Text(package, Global, "server");
    std::string scheme = server.substr(0, 7);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != "http://") {
        server = "http://" + server;
    }
    const int port = package.ini.GetInt(Global, "port", 80);
    for (const char* key : {"versionUrl", "exeUrl"}) {
        const std::string path = Text(package, Global, key);
        const std::string address = server + ":" + std::to_string(port) + path;
        // A path without a leading slash would run into the port, as in "host:80v.txt". The
        // explicit check gives the clearer reason.
        if (path.empty() || path.front() != '/' || !IsHttpAddress(address)) {
            Error(findings, std::string("server, port and ") + key + " give \"" + address +
                                "\", not an http:// address (server is a host name, " + key +
                                " a path starting with /)");
        }
    }
}

void ExpectPicture(const PackageView& package, const std::string& entry, const std::string& use,
                   Findings& findings) {
    if (package.entries.count(entry) == 0) {
        Error(findings, "no " + entry + " (" + use + ")");
    }
}

void CheckPictures(const PackageView& package, Findings& findings) {
    ExpectPicture(package, "config/main1.png", "the launcher picture; the client stops at start",
                  findings);
    ExpectPicture(package, "config/update.png", "the update window", findings);
    ExpectPicture(package, "config/style.png", "the update and game windows", findings);
    ExpectPicture(package, "config/logo.png", "the game window", findings);
    for (int n = 1; n <= NumberedCount(package, "linkCount"); ++n) {
        const int type = package.ini.GetInt(Section("link", n).c_str(), "type", 0);
        // Types 1 to 3 need the pair n_n.png and n_d.png. Type 4 opens a page and needs none.
        if (type >= LinkButton && type < LinkWebPage) {
            const std::string use = "the button of [link" + std::to_string(n) + "]";
            ExpectPicture(package, "config/" + std::to_string(n) + "_n.png", use, findings);
            ExpectPicture(package, "config/" + std::to_string(n) + "_d.png", use, findings);
        }
    }
    // The restart button is checked only when picCount reaches 19. Its count names the pictures:
    // count=7 requires config/7_n.png and config/7_d.png, and a missing count asks for
    // config/0_n.png.
    if (NumberedCount(package, "picCount") >= RestartButtonPic) {
        const int count =
            package.ini.GetInt(Section("gamePic", RestartButtonPic).c_str(), "count", 0);
        const std::string use = "the update window's restart button, count of [gamePic19]";
        ExpectPicture(package, "config/" + std::to_string(count) + "_n.png", use, findings);
        ExpectPicture(package, "config/" + std::to_string(count) + "_d.png", use, findings);
    }
    if (package.ini.GetFlag(Global, "BoPlaySwf")) {
        ExpectPicture(package, "config/launcher.swf", "the Flash launcher of BoPlaySwf=1",
                      findings);
    }
}

void CheckSelfUpdateKey(const PackageView& package, Findings& findings) {
    if (Text(package, Global, "updateKey").empty()) {
        Warn(findings,
             "no updateKey: this client can never update itself (launcher-content keygen prints "
             "one)");
    }
}

void CheckIpEchoPage(const PackageView& package, Findings& findings) {
    const std::string defaultPage = settings::LauncherSettings{}.ipEchoUrl;
    // A missing key and an explicit default value both trigger the warning.
    if (Text(package, Global, "ipEchoUrl", defaultPage) == defaultPage) {
        Warn(findings, "ipEchoUrl is left at its default " + defaultPage +
                           ", a public third-party page the client calls at every game start");
    }
}

void CheckWebLauncherMarker(const PackageView& package, Findings& findings) {
    // The check is skipped when firstUrl (two characters or more) or gameheader is set. Otherwise
    // the first type-4 link warns once and the loop stops.
    if (Text(package, Global, "firstUrl").size() >= 2 ||
        !Text(package, Global, "gameheader").empty()) {
        return;
    }
    for (int n = 1; n <= NumberedCount(package, "linkCount"); ++n) {
        if (package.ini.GetInt(Section("link", n).c_str(), "type", 0) == LinkWebPage) {
            Warn(findings, "a web launcher ([link" + std::to_string(n) +
                               "], type 4) without gameheader: its page can never start the game");
            return;
        }
    }
}

void CheckSocketTargets(const PackageView& package, Findings& findings) {
    // Parser errors are reported with their own text.
    const settings::SocketTargetList targets =
        settings::ParseSocketTargets(Text(package, Global, "socketTargets"));
    if (!targets.error.empty()) {
        Error(findings, "socketTargets: " + targets.error);
    }
}

// Errors first, then warnings; each check adds its findings in its own order.
constexpr Check Checks[] = {
    CheckAesKey,       CheckConnectPort,       CheckLinkCount, CheckAddresses,
    CheckUpdateServer, CheckSocketTargets,     CheckPictures,  CheckSelfUpdateKey,
    CheckIpEchoPage,   CheckWebLauncherMarker,
};

}  // namespace

std::vector<Finding> CheckPackage(const PackageContents& package) {
    settings::IniReader ini;
    if (!ini.Load(package.settingsText)) {
        // An unparseable settings file stops here, since every check reads ini.
        return {{Severity::Error, "config/cg.txt cannot be read as INI text"}};
    }
    const PackageView view{ini, package.entries};
    Findings findings;
    for (Check check : Checks) {
        check(view, findings);
    }
    return findings;
}

// A single error is enough to refuse packing; warnings alone never do.
bool HasErrors(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& finding) { return finding.severity == Severity::Error; });
}

std::string FormatFinding(const Finding& finding) {
    // Only Error gets the "error: " prefix, and any other severity is printed as a warning.
    return (finding.severity == Severity::Error ? "error: " : "warning: ") + finding.text;
}

}  // namespace pack

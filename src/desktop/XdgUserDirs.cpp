/*
 * Resolves the XDG config folder, the desktop folder named in user-dirs.dirs and the client's
 * folder under the config folder. Values that are unset, relative or unreadable fall back to fixed
 * paths under HOME. Paths are returned without trailing slashes.
 */
#include "desktop/XdgUserDirs.h"

#include <cstdlib>
#include <fstream>

namespace platform {

namespace {

constexpr char ClientFolderName[] = "launcher";

std::string HomeDir() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

std::string WithoutTrailingSlash(std::string path) {
    // size > 1 keeps a lone "/" as it is.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// A value of user-dirs.dirs: "$HOME/sub" or "/absolute", in double quotes, backslash escapes.
std::string UserDirValue(const std::string& quoted) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') {
        return "";
    }
    std::string value;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        // A backslash takes the next character literally, unless it sits just before the closing
        // quote, where it is kept itself; "a\"b" inside the quotes yields a"b.
        if (quoted[i] == '\\' && i + 2 < quoted.size()) {
            ++i;
        }
        value += quoted[i];
    }
    const std::string homePrefix = "$HOME";
    // $HOME counts only as a whole component: "$HOME/Desk" becomes HOME plus "/Desk", while
    // "$HOMEX" does not start with '/' and yields "".
    if (value.compare(0, homePrefix.size(), homePrefix) == 0 &&
        (value.size() == homePrefix.size() || value[homePrefix.size()] == '/')) {
        return HomeDir() + value.substr(homePrefix.size());
    }
    return !value.empty() && value.front() == '/' ? value : "";
}

}  // namespace

std::string XdgConfigHome() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored.
    if (config != nullptr && config[0] == '/') {
        return WithoutTrailingSlash(config);
    }
    return HomeDir() + "/.config";
}

std::string XdgDesktopDir() {
    std::ifstream dirs(XdgConfigHome() + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DESKTOP_DIR=";
    while (std::getline(dirs, line)) {
        // Leading spaces and tabs are allowed before the key; the first line whose value resolves
        // wins, and lines with bad values are skipped.
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) {
            continue;
        }
        std::string value = line.substr(start + key.size());
        // When the value is only whitespace, npos + 1 is 0 and the whole value is erased.
        value.erase(value.find_last_not_of(" \t\r") + 1);
        const std::string path = UserDirValue(value);
        if (!path.empty()) {
            return WithoutTrailingSlash(path);
        }
    }
    return HomeDir() + "/Desktop";
}

std::string ClientConfigDir() {
    return XdgConfigHome() + "/" + ClientFolderName;
}

}  // namespace platform

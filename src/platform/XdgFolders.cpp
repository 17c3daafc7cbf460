/*
 * Works out the user's XDG base folders and desktop folder from the environment and
 * user-dirs.dirs. Where those give nothing usable, it falls back to fixed folders below HOME.
 * Every result passes through WithoutFinalSlash.
 */
#include "platform/XdgFolders.h"

#include <cstdlib>
#include <fstream>

namespace platform {

namespace {

std::string Home() {
    const char* home = std::getenv("HOME");
    // An unset or empty HOME gives ".", so the fallbacks become relative paths.
    return home != nullptr && *home != '\0' ? home : ".";
}

std::string FromEnvironment(const char* name, const char* fallbackBelowHome) {
    const char* value = std::getenv(name);
    // Only absolute values count; relative or empty ones fall back to a folder below HOME.
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    return Home() + "/" + fallbackBelowHome;
}

std::string WithoutFinalSlash(std::string path) {
    // The loop stops at one character so "/" stays "/"; for example, /home/u/cache// becomes
    // /home/u/cache.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The value of XDG_DESKTOP_DIR="..." in user-dirs.dirs, with $HOME expanded; empty when absent.
std::string DesktopFromUserDirs() {
    std::ifstream file(ConfigHome() + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DESKTOP_DIR=";
    while (std::getline(file, line)) {
        // The first line that starts with the key is used; commented or indented lines do not
        // match.
        if (line.compare(0, key.size(), key) != 0) {
            continue;
        }
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // For example, "$HOME/Desktop" becomes /home/u/Desktop once the quotes are stripped. A
        // result that is not absolute is rejected, so DesktopFolder falls back.
        if (value.compare(0, 5, "$HOME") == 0) {
            value = Home() + value.substr(5);
        }
        return value.empty() || value[0] != '/' ? std::string() : WithoutFinalSlash(value);
    }
    return {};
}

}  // namespace

std::string DesktopFolder() {
    std::string fromUserDirs = DesktopFromUserDirs();
    return fromUserDirs.empty() ? WithoutFinalSlash(Home() + "/Desktop") : fromUserDirs;
}

std::string CacheHome() {
    return WithoutFinalSlash(FromEnvironment("XDG_CACHE_HOME", ".cache"));
}

std::string ConfigHome() {
    return WithoutFinalSlash(FromEnvironment("XDG_CONFIG_HOME", ".config"));
}

std::string DataHome() {
    return WithoutFinalSlash(FromEnvironment("XDG_DATA_HOME", ".local/share"));
}

}  // namespace platform

/*
 * Reads version texts and builds the update server address. Versions compare as numbers, major
 * first and then minor.
 */
#include "update/VersionText.h"

#include <strings.h>
#include <cstdlib>

namespace update {

namespace {

// strtol reads the leading decimal digits and gives 0 when there are none. An end of npos takes
// the rest of the text.
long LeadingNumber(const std::string& text, size_t start, size_t end) {
    const std::string part = text.substr(start, end == std::string::npos ? end : end - start);
    return std::strtol(part.c_str(), nullptr, 10);
}

}  // namespace

// For "1.10.3" this gives major 1 and minor 10; for "2" the minor stays 0.
VersionNumber ParseVersion(const std::string& text) {
    VersionNumber version;
    const size_t dot = text.find('.');
    version.major = LeadingNumber(text, 0, dot);
    if (dot != std::string::npos) {
        version.minor = LeadingNumber(text, dot + 1, text.find('.', dot + 1));
    }
    return version;
}

bool IsNewerVersion(const std::string& local, const std::string& server) {
    const VersionNumber mine = ParseVersion(local);
    const VersionNumber theirs = ParseVersion(server);
    // The comparison is numeric, so a server at 1.10 is newer than a local 1.9.
    return mine.major < theirs.major || (mine.major == theirs.major && mine.minor < theirs.minor);
}

std::string UpdateServerAddress(const std::string& host, int port, const std::string& path) {
    if (host.empty()) {
        return {};
    }
    const bool hasScheme = host.size() >= 7 && strncasecmp(host.c_str(), "http://", 7) == 0;
    return (hasScheme ? "" : "http://") + host + ":" + std::to_string(port) + path;
}

}  // namespace update

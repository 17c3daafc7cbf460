#pragma once

#include <string>

namespace update {

struct VersionNumber {
    long major = 0;
    long minor = 0;
};

// "major.minor[.more]": the first two parts read as decimal numbers, a missing part as 0.
VersionNumber ParseVersion(const std::string& text);

// Whether the server's version is newer than the local one (major first, then minor).
bool IsNewerVersion(const std::string& local, const std::string& server);

// "http://" (unless the host already starts with it, in any case) + host + ":" + port + path;
// empty for an empty host.
std::string UpdateServerAddress(const std::string& host, int port, const std::string& path);

}  // namespace update

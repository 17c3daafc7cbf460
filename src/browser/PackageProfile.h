#pragma once

#include <memory>
#include <string>

class QWebEngineProfile;

namespace browser {

// Where the page data of a package lives: dataHome/spid. Empty when the spid is no plain folder
// name (empty, "." or "..", or holding a '/').
std::string PackageProfileFolder(const std::string& dataHome, const std::string& spid);

// The web profile of the package's pages: cookies, local storage and the HTTP cache kept on disk
// in PackageProfileFolder(XDG data folder, spid), so a login outlives the run and no two packages
// share one. When that folder cannot be made or written, a profile that keeps nothing beyond the
// run, and one log line. Pages using it must be deleted before it.
std::unique_ptr<QWebEngineProfile> MakePackageProfile(const std::string& spid);

}  // namespace browser

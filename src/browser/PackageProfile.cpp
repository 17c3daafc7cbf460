/*
 * Makes the web profile for each package. PackageProfileFolder checks the spid and joins it to the
 * data folder, PrepareFolder creates that folder and tests it for writing, and MakePackageProfile
 * either sets up a disk-backed profile there or falls back to the engine's in-memory one.
 */
#include "browser/PackageProfile.h"

#include <QWebEngineProfile>
#include <filesystem>
#include <system_error>

#include "desktop/FolderWritable.h"
#include "platform/XdgFolders.h"
#include "support/Log.h"

namespace browser {

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool PrepareFolder(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    // The error from creating the folder is not checked on its own; whether a directory exists
    // afterwards decides, so an existing folder passes too.
    return std::filesystem::is_directory(folder, code) && platform::FolderWritable(folder);
}

}  // namespace

std::string PackageProfileFolder(const std::string& dataHome, const std::string& spid) {
    if (spid.empty() || spid == "." || spid == ".." || spid.find('/') != std::string::npos) {
        return {};
    }
    return dataHome + "/" + spid;
}

std::unique_ptr<QWebEngineProfile> MakePackageProfile(const std::string& spid) {
    const std::string folder = PackageProfileFolder(platform::DataHome(), spid);
    if (!PrepareFolder(folder)) {
        hoplib::Log(hoplib::LogLevelError,
                    L"launcher page: cannot write the profile folder \"%s\"; cookies and local "
                    L"storage last only this run",
                    folder.empty() ? spid.c_str() : folder.c_str());
        // A profile made without a storage name is off the record: cookies and storage live only
        // in memory.
        return std::make_unique<QWebEngineProfile>();
    }
    // The spid names the profile's storage, so each package gets its own store.
    auto profile = std::make_unique<QWebEngineProfile>(FromUtf8(spid));
    profile->setPersistentStoragePath(FromUtf8(folder));
    profile->setCachePath(FromUtf8(folder + "/cache"));
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    hoplib::Log(hoplib::LogLevelProgress, L"launcher page profile %s", folder.c_str());
    return profile;
}

}  // namespace browser

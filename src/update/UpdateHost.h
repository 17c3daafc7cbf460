#pragma once

#include <string>

namespace settings {
class LauncherConfig;
}

namespace update {

// What the update window needs of the application object.
class UpdateHost {
public:
    virtual ~UpdateHost() = default;

    virtual void RequestHttp(int kind, const std::string& address) = 0;
    virtual void SetCdnAddress(const std::string& address) = 0;
    virtual void SetFlashVars(const std::string& text) = 0;
    virtual void MarkReadyToPlay() = 0;
    // Ends in '/'.
    virtual std::wstring CacheDir() const = 0;
    // Ends in '/' once set.
    virtual std::string CdnUrl() const = 0;
    virtual const settings::LauncherConfig& Config() const = 0;
};

}  // namespace update

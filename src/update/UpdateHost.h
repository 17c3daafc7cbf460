#pragma once

#include <string>
#include <vector>

namespace settings {
class LauncherConfig;
}

namespace update {

// What a completion tells besides its body.
struct AnswerDetails {
    int status = 0;         // the final HTTP status; 0 without one
    std::string validator;  // the answer's ETag, else its Last-Modified
};

// What the update window needs of the application object.
class UpdateHost {
public:
    virtual ~UpdateHost() = default;

    // GET of the address with these header lines added; its completion comes back through the
    // update window.
    virtual void RequestHttp(int kind, const std::string& address,
                             const std::vector<std::string>& headers) = 0;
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

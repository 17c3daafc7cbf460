#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace settings {
struct LauncherSettings;
}

namespace update {

// What the self-update needs of the application object.
class SelfUpdateHost {
public:
    virtual ~SelfUpdateHost() = default;
    virtual void RequestHttp(int kind, const std::string& address) = 0;
    // Ends in '/'.
    virtual std::wstring CacheDir() const = 0;
    virtual void MarkUpdatePending() = 0;
    // Ends the running windows; the exit routine then starts the update script.
    virtual void RequestQuit() = 0;
};

// Replaces the client when the update server announces a newer version: the new executable is
// accepted only with a valid Ed25519 signature under the updateKey setting (fetched from its
// address + ".sig"); then an update script is written and the client quits.
class SelfUpdate {
public:
    SelfUpdate(SelfUpdateHost& host, const settings::LauncherSettings& settings,
               std::string executablePath, pid_t pid);

    // Asks for the version file; without an updateKey it only logs that updates are off.
    void Start();
    // Completions of kinds 6 to 8; status is the HTTP status (0 without one) and errorText the
    // transfer's error, both for the log.
    void OnHttpResult(int kind, bool success, int status, const std::string& errorText,
                      const uint8_t* bytes, size_t count);

    std::string ScriptPath() const;

private:
    void OnVersion(const std::string& text);
    void OnExecutable(const uint8_t* bytes, size_t count);
    void OnSignature(bool success, const uint8_t* bytes, size_t count);
    void Refuse(const wchar_t* why);

    SelfUpdateHost& m_host;
    const settings::LauncherSettings& m_settings;
    std::string m_executablePath;
    pid_t m_pid;
    std::string m_versionAddress;
    std::string m_executableAddress;
    std::string m_downloadPath;
    std::vector<uint8_t> m_download;
};

}  // namespace update

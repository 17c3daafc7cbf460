/*
 * Runs the client's self-update as a chain of three requests: the version file, the new executable
 * and its signature. OnHttpResult routes every answer by its kind, and each request is sent only
 * from the successful answer to the one before. The executable's bytes are held in m_download and
 * also written to the cache under m_downloadPath, so the later signature answer is checked against
 * exactly those bytes and Refuse can delete the file. A failed request is logged and ends the
 * chain without a retry. Only a verified signature and a written script lead to MarkUpdatePending
 * and then RequestQuit.
 */
#include "update/SelfUpdate.h"

#include <cstdio>
#include <fstream>

#include "service/FileService.h"
#include "settings/LauncherSettings.h"
#include "support/Log.h"
#include "support/TickCount.h"
#include "support/Utf8.h"
#include "update/ReplaceableExecutable.h"
#include "update/RequestKinds.h"
#include "update/UpdateScript.h"
#include "update/UpdateSignature.h"
#include "update/VersionText.h"

namespace update {

namespace {

constexpr const char* SignatureSuffix = ".sig";

// The part after the last '/' or '\'.
std::string FileNameOf(const std::string& address) {
    // Example: "a/b\\c.exe" gives "c.exe"; an address with no separator is returned whole, and one
    // ending in a separator gives an empty string.
    const size_t slash = address.find_last_of("/\\");
    return slash == std::string::npos ? address : address.substr(slash + 1);
}

std::string Trimmed(const std::string& text) {
    constexpr const char* Blanks = " \t\r\n";
    // Empty or all-blank text returns empty; otherwise " 1.2\r\n" becomes "1.2", with inner blanks
    // kept.
    const size_t first = text.find_first_not_of(Blanks);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// Why a request failed, for the log: the HTTP status when one came, else the transfer's error.
std::wstring FailureText(int status, const std::string& errorText) {
    // A status of 404 gives "HTTP 404"; with status 0 the transfer's error text is converted from
    // UTF-8, or "no answer" is used when that is empty too.
    if (status != 0) {
        return L"HTTP " + std::to_wstring(status);
    }
    return errorText.empty() ? L"no answer" : hoplib::string::Utf8ToWide(errorText);
}

}  // namespace

SelfUpdate::SelfUpdate(SelfUpdateHost& host, const settings::LauncherSettings& settings,
                       std::string executablePath, pid_t pid)
    : m_host(host), m_settings(settings), m_executablePath(std::move(executablePath)), m_pid(pid) {}

std::string SelfUpdate::ScriptPath() const {
    return hoplib::string::WideToUtf8(m_host.CacheDir()) + UpdateScriptName;
}

void SelfUpdate::Start() {
    // Without a key no signature could be verified, so not even the version file is requested.
    if (m_settings.updateKey.empty()) {
        hoplib::Log(hoplib::LogLevelProgress, L"self-update off: no updateKey in the package");
        return;
    }
    m_versionAddress =
        UpdateServerAddress(m_settings.server, m_settings.port, m_settings.versionUrl);
    m_host.RequestHttp(KindVersionFile, m_versionAddress);
}

void SelfUpdate::OnHttpResult(int kind, bool success, int status, const std::string& errorText,
                              const uint8_t* bytes, size_t count) {
    switch (kind) {
        case KindVersionFile:
            if (!success) {
                hoplib::Log(hoplib::LogLevelError,
                            L"self-update: version file unreachable: %s (%ls)",
                            m_versionAddress.c_str(), FailureText(status, errorText).c_str());
                return;
            }
            OnVersion(Trimmed(std::string(reinterpret_cast<const char*>(bytes), count)));
            break;
        case KindNewExecutable:
            if (!success) {
                hoplib::Log(hoplib::LogLevelError,
                            L"self-update: new executable not found: %s (%ls)",
                            m_executableAddress.c_str(), FailureText(status, errorText).c_str());
                return;
            }
            OnExecutable(bytes, count);
            break;
        case KindExecutableSignature:
            OnSignature(success, bytes, count);
            break;
    }
}

void SelfUpdate::OnVersion(const std::string& text) {
    // When the server's version is not newer, the run ends here with a log line.
    if (!IsNewerVersion(m_settings.version, text)) {
        hoplib::Log(hoplib::LogLevelProgress,
                    L"self-update: up to date (this client %s, server %s)",
                    m_settings.version.c_str(), text.c_str());
        return;
    }
    hoplib::Log(hoplib::LogLevelProgress, L"self-update: version %s is newer than %s", text.c_str(),
                m_settings.version.c_str());
    // When the running executable cannot be replaced, nothing is downloaded.
    if (!CanReplaceExecutable(m_executablePath)) {
        return;
    }
    m_executableAddress =
        UpdateServerAddress(m_settings.server, m_settings.port, m_settings.exeUrl);
    m_host.RequestHttp(KindNewExecutable, m_executableAddress);
}

void SelfUpdate::OnExecutable(const uint8_t* bytes, size_t count) {
    // The tick is cut to 32 bits and written signed, so 3000000000 becomes -1294967296; prefixed
    // to the file name of exeUrl, it keeps successive downloads apart in the cache.
    const int32_t tick = static_cast<int32_t>(static_cast<uint32_t>(hoplib::TickCount()));
    m_downloadPath = hoplib::string::WideToUtf8(m_host.CacheDir()) + std::to_string(tick) +
                     FileNameOf(m_settings.exeUrl);
    // The bytes are copied because the signature comes in a later answer and must be checked
    // against exactly what was written.
    m_download.assign(bytes, bytes + count);
    const std::wstring path = hoplib::string::Utf8ToWide(m_downloadPath);
    if (!service::CFileService::WriteWholeFile(path.c_str(), m_download.data(),
                                               static_cast<int64_t>(m_download.size()))) {
        Refuse(L"the download cannot be written");
        return;
    }
    // The signature is requested only once the download is on disk, from the executable's own
    // address plus ".sig".
    m_host.RequestHttp(KindExecutableSignature, m_executableAddress + SignatureSuffix);
}

void SelfUpdate::Refuse(const wchar_t* why) {
    // The download goes before the line is logged: whoever reads the line finds it gone.
    if (!m_downloadPath.empty()) {
        std::remove(m_downloadPath.c_str());
    }
    m_download.clear();
    hoplib::Log(hoplib::LogLevelError, L"self-update refused: %ls", why);
}

void SelfUpdate::OnSignature(bool success, const uint8_t* bytes, size_t count) {
    // An empty path means no executable answer was handled in this run, so a stray signature
    // answer is ignored.
    if (m_downloadPath.empty()) {
        return;
    }
    if (!success) {
        Refuse(L"no signature for the new executable");
        return;
    }
    if (!VerifyUpdateSignature(m_settings.updateKey, m_download.data(), m_download.size(), bytes,
                               count)) {
        Refuse(L"the signature of the new executable does not verify");
        return;
    }
    // The script is truncated and rewritten; flush fails both when the file could not be opened
    // and when writing failed, and then the client keeps running.
    std::ofstream script(ScriptPath(), std::ios::binary | std::ios::trunc);
    script << UpdateScriptText(m_pid, m_downloadPath, hoplib::string::WideToUtf8(m_host.CacheDir()),
                               m_executablePath);
    if (!script.flush()) {
        hoplib::Log(hoplib::LogLevelError, L"self-update: cannot write the update script");
        return;
    }
    hoplib::Log(hoplib::LogLevelProgress, L"self-update: signature verified, restarting");
    // The update is marked pending before the quit is requested, because quitting ends the windows
    // whose exit routine starts the script.
    m_host.MarkUpdatePending();
    m_host.RequestQuit();
}

}  // namespace update

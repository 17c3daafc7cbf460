/*
 * Drives the launcher from start-up to exit. Run loads the package and settings, integrates with
 * the desktop, starts the HTTP client, prepares the cache folder, starts the self-update check and
 * the game player, then opens the game directly or shows a launcher window. HTTP requests made
 * through RequestHttp come back through OnHttpCompleted, which routes them by kind to the
 * self-update or the update window. m_selfUpdateLock guards m_selfUpdate wherever it is created,
 * used or reset. ExitInstance releases everything and, when an update is pending, starts the
 * update script last.
 */
#include "app/LauncherApp.h"

#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>
#include <system_error>

#include "app/CacheFolder.h"
#include "app/CdnAddress.h"
#include "app/DesktopIntegration.h"
#include "app/StartPath.h"
#include "browser/WebEngineStart.h"
#include "flashlauncher/CFlashDialog.h"
#include "gamelogic/Relaunch.h"
#include "gamewindow/CGameDialog.h"
#include "http/CCurlHttpClient.h"
#include "http/CCurlHttpResponse.h"
#include "launcher/CLauncherTranslucentDlg.h"
#include "platform/ExecutablePath.h"
#include "platform/MessageBox.h"
#include "platform/ProcessSpawn.h"
#include "platform/UiThread.h"
#include "platform/XdgFolders.h"
#include "service/FileService.h"
#include "settings/ToWide.h"
#include "support/Log.h"
#include "support/Utf8.h"
#include "update/RequestKinds.h"
#include "update/UpdateDlg.h"
#include "update/UpdateScript.h"
#include "webengine/BrowserEngine.h"

namespace app {

namespace {

constexpr const char* BackupLeftover = "Launcher_back_up";
constexpr const char* StartFailedTitle = "启动失败";

void ShowBox(const std::string& text, const std::string& title) {
    platform::ShowMessageBox(text, title);
}

// Both write and search permission are needed to create files inside a folder.
bool IsWritableFolder(const std::string& folder) {
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

LauncherApp::LauncherApp() = default;

LauncherApp::LauncherApp(settings::ShowMessageFn showMessage) : m_config(std::move(showMessage)) {}

LauncherApp::~LauncherApp() = default;

void LauncherApp::PrepareBeforeApplication() {
    browser::PrepareWebEngine();
}

bool LauncherApp::InitInstance() {
    // Each step needs the one before: the ini is read from the package and the settings from the
    // ini. A missing main1.png also fails start-up.
    if (!m_config.OpenPackage() || !m_config.LoadIniFromPackage("config/cg.txt") ||
        !m_config.LoadSettings()) {
        return false;
    }
    return m_config.LoadPackageBitmap("config/main1.png", m_mainBitmap);
}

int LauncherApp::Run(const std::vector<std::string>& arguments) {
    m_executablePath = platform::ExecutablePath();
    // The folder ends in '/', which RemoveLeftovers relies on when appending file names and
    // PrepareCache strips again.
    m_executableFolder = std::filesystem::path(m_executablePath).parent_path().string() + "/";
    hoplib::Log(hoplib::LogLevelProgress, L"start pid %d %s", static_cast<int>(getpid()),
                m_executablePath.c_str());
    // Removes the backup leftover and the update script beside the executable before anything else
    // runs; a missing file is not an error, since errors go into code.
    RemoveLeftovers(m_executableFolder);
    if (!InitInstance()) {
        return ExitStartFailed;
    }
    const settings::LauncherSettings& settings = m_config.Settings();
    service::CFileService::SetHashedSuffixes(settings::ToWide(settings.suffix).c_str());
    DesktopIntegration();

    http::CCurlHttpClient* client = http::CCurlHttpClient::Instance();
    // A client that cannot start is only logged and start-up goes on; RequestHttp later skips a
    // request only when Instance() is null.
    if (client == nullptr || !client->Start()) {
        hoplib::Log(hoplib::LogLevelError, L"the HTTP client cannot start");
    }
    if (!PrepareCache()) {
        ExitInstance();
        return ExitStartFailed;
    }
    {
        std::error_code code;
        // Any update script already in the cache folder is removed before the version check
        // starts; errors are ignored.
        std::filesystem::remove(hoplib::string::WideToUtf8(m_cacheDir) + update::UpdateScriptName,
                                code);
    }
    StartVersionCheck();
    // Every start path can lead to the game; its player takes seconds to start, which it spends
    // hidden behind the launcher and the update instead of after them.
    m_gamePlayer = game::CGameDialog::PreparePlayer(m_config);

    const StartPath path = ChooseStartPath(settings.firstUrl, arguments);
    if (path.kind == StartPathKind::Game) {
        hoplib::Log(hoplib::LogLevelProgress, L"start path: game at %s", path.address.c_str());
        // Returns at once, because the check started above still exists under the lock.
        StartVersionCheck();
        SetStartUrl(path.address);
        StartGame();
    } else {
        m_startHidden = path.startHidden;
        RunLauncherWindow();
    }
    ExitInstance();
    return ExitOk;
}

void LauncherApp::RemoveLeftovers(const std::string& folder) {
    std::error_code code;
    std::filesystem::remove(folder + BackupLeftover, code);
    std::filesystem::remove(folder + update::UpdateScriptName, code);
}

void LauncherApp::DesktopIntegration() {
    const settings::LauncherSettings& settings = m_config.Settings();
    if (settings.BoRegedit) {
        SetBrowserEmulation(platform::WebEngineVersion(),
                            std::filesystem::path(m_executablePath).filename().string(), ShowBox);
    }
    if (settings.BoLihk) {
        EnsureDesktopShortcut(m_executablePath, platform::DesktopFolder(), settings.initname);
    }
}

bool LauncherApp::PrepareCache() {
    std::string folder = m_executableFolder;
    // CacheBase takes folders without the final '/' and adds its own.
    folder.pop_back();
    const std::string base = CacheBase(folder, platform::DesktopFolder(), IsWritableFolder(folder),
                                       platform::CacheHome());
    std::error_code error;
    const std::string cacheDir = PrepareCacheFolder(base, m_config.Settings().spid, error);
    if (cacheDir.empty()) {
        // Without it every file would land in the working directory.
        const std::string text = CacheFolderFailureText(base + m_config.Settings().spid, error);
        hoplib::Log(hoplib::LogLevelError, L"%s", text.c_str());
        platform::ShowMessageBox(text, StartFailedTitle);
        return false;
    }
    // Stored wide; every later use turns it back into UTF-8 and appends a file name directly,
    // relying on the final '/'.
    m_cacheDir = hoplib::string::Utf8ToWide(cacheDir);
    hoplib::Log(hoplib::LogLevelProgress, L"cache folder %s", cacheDir.c_str());
    return true;
}

void LauncherApp::StartVersionCheck() {
    // The lock also serialises this with OnHttpCompleted, RelaunchUnlessUpdating and ExitInstance,
    // which use or reset m_selfUpdate.
    std::lock_guard hold(m_selfUpdateLock);
    if (m_selfUpdate) {
        return;
    }
    m_selfUpdate = std::make_unique<update::SelfUpdate>(*this, m_config.Settings(),
                                                        m_executablePath, getpid());
    m_selfUpdate->Start();
}

int LauncherApp::StartGame() {
    // The update window is created once and reused by later calls.
    if (!m_updateDlg) {
        m_updateDlg = std::make_unique<update::UpdateDlg>(*this);
    }
    m_updateDlg->SetUrl(m_startUrl);
    if (!m_gamePlayer) {
        m_gamePlayer = game::CGameDialog::PreparePlayer(m_config);
    }
    // The update is often done before the player; the game window waits behind the update window.
    const bool waitForPlayer = m_gamePlayer && !m_gamePlayer->IsPlayerReady();
    // The hold is set before the modal loop starts; the single-shot connection releases it on the
    // first PlayerReady only.
    m_updateDlg->HoldClose(waitForPlayer);
    if (waitForPlayer) {
        QObject::connect(m_gamePlayer.get(), &game::CShockwaveFlash::PlayerReady, m_updateDlg.get(),
                         &update::UpdateDlg::ReleaseClose, Qt::SingleShotConnection);
    }
    const int result = m_updateDlg->DoModal();
    // Without MarkReadyToPlay, or after RequestQuit, the prepared player is dropped and the update
    // window's own result is returned.
    if (!m_readyToPlay || m_quitRequested) {
        m_gamePlayer.reset();
        return result;
    }
    return OpenGameWindow();
}

int LauncherApp::OpenGameWindow() {
    game::GameWindowSetup setup;
    setup.cacheDir = hoplib::string::WideToUtf8(m_cacheDir);
    setup.flashVars = m_flashVars;
    setup.resourcePort = static_cast<uint16_t>(service::CFileService::ListeningPort());
    setup.executablePath = m_executablePath;
    // The configured server, the start address and the content-server address; the first address
    // joins them only when it names a host.
    setup.gameAddresses = {m_config.Settings().server, m_startUrl, m_cdnUrl};
    // A one-byte first address only picks the start path; it names no host.
    if (m_config.Settings().firstUrl.size() >= 2) {
        setup.gameAddresses.push_back(m_config.Settings().firstUrl);
    }
    // The player moves into the game window, so m_gamePlayer is empty afterwards and a later
    // StartGame prepares a new one.
    setup.player = std::move(m_gamePlayer);
    setup.relaunch = [this] { RelaunchUnlessUpdating(); };
    game::CGameDialog dialog(m_config, std::move(setup));
    // While set, RequestQuit leaves the application running.
    m_gameWindowOpen = true;
    const int result = dialog.DoModal();
    m_gameWindowOpen = false;
    if (m_updatePending) {
        // The update waited for the game; now nothing else may keep the client running.
        RequestQuit();
    }
    return result;
}

void LauncherApp::RelaunchUnlessUpdating() {
    std::lock_guard hold(m_selfUpdateLock);
    // Checked under the lock so the decision and the reset of m_selfUpdate cannot interleave with
    // a version result being handled.
    if (m_updatePending) {
        hoplib::Log(hoplib::LogLevelProgress, L"relaunch left to the update script");
        return;
    }
    // The new copy checks for updates itself; this one must not start a second client later.
    m_selfUpdate.reset();
    game::Relaunch(m_executablePath);
}

int LauncherApp::RunLauncherWindow() {
    hoplib::Log(hoplib::LogLevelProgress, L"start path: launcher window (%ls, hidden %d)",
                m_config.Settings().BoPlaySwf ? L"Flash launcher" : L"translucent launcher",
                m_startHidden ? 1 : 0);
    // The Flash launcher gets a callback that opens the translucent launcher, so both paths share
    // ShowTranslucentLauncher.
    if (m_config.Settings().BoPlaySwf) {
        launcher::CFlashDialog flashLauncher(m_config,
                                             [this] { return ShowTranslucentLauncher(); });
        return flashLauncher.DoModal();
    }
    return ShowTranslucentLauncher();
}

int LauncherApp::ShowTranslucentLauncher() {
    // Created once with the main bitmap loaded by InitInstance and reused when shown again.
    if (!m_launcherDlg) {
        m_launcherDlg =
            std::make_unique<launcher::CLauncherTranslucentDlg>(*this, m_mainBitmap, nullptr);
    }
    hoplib::Log(hoplib::LogLevelProgress, L"launcher window shown");
    return m_launcherDlg->DoModal();
}

void LauncherApp::SetCdnAddress(const std::string& address) {
    std::optional<std::string> stored = NormalizeCdnAddress(address);
    // Addresses shorter than two bytes are reported and leave m_cdnUrl and the file service
    // unchanged.
    if (!stored) {
        platform::ShowMessageBox("cdn address is nill",
                                 QCoreApplication::applicationName().toStdString());
        return;
    }
    m_cdnUrl = *stored;
    // The same normalised form is later handed to the game window through OpenGameWindow.
    service::CFileService::SetResourceAddress(m_cdnUrl.c_str());
}

void LauncherApp::MarkReadyToPlay() {
    m_readyToPlay = true;
    hoplib::Log(hoplib::LogLevelProgress, L"ready to play");
}

void LauncherApp::RequestQuit() {
    if (m_gameWindowOpen) {
        // A running game is never closed; the update script starts when its window ends.
        hoplib::Log(hoplib::LogLevelProgress, L"self-update waits for the game window to end");
        return;
    }
    m_quitRequested = true;
    // Queued, so the exit happens after the current event returns; m_quitRequested is set first so
    // StartGame sees it once the update window's modal loop ends.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void LauncherApp::RequestHttp(int kind, const std::string& address) {
    // No extra headers.
    RequestHttp(kind, address, {});
}

void LauncherApp::RequestHttp(int kind, const std::string& address,
                              const std::vector<std::string>& headers) {
    http::CCurlHttpClient* client = http::CCurlHttpClient::Instance();
    if (client == nullptr) {
        return;
    }
    auto request = std::make_unique<http::CCurlHttpRequest>();
    request->m_method = http::HttpMethodGet;
    request->m_url = address;
    request->m_headers = headers;
    request->m_completion = [this, kind](const http::CCurlHttpResponse& response) {
        OnHttpCompleted(kind, response);
    };
    request->m_delivery = platform::RunOnUiThread;
    // Only the dictionary archive and game movie downloads report progress.
    if (kind == update::KindDictionaryArchive || kind == update::KindGameMovie) {
        request->m_progress = DownloadProgressReporter(kind);
    }
    client->Submit(request);
}

// reported starts at -1, so the first call always posts, even with zero bytes; later calls post
// only when the byte count changes.
http::ProgressFunction LauncherApp::DownloadProgressReporter(int kind) {
    // Runs on the transfer thread; the update window takes the bytes on the UI thread.
    return
        [this, kind, reported = int64_t{-1}](int64_t total, int64_t now, int64_t, int64_t) mutable {
            if (now != reported) {
                reported = now;
                const update::DownloadBytes bytes{now, total};
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [this, kind, bytes] {
                        // Checked when the posted call runs on the UI thread, since the update
                        // window may be gone by then.
                        if (m_updateDlg) {
                            m_updateDlg->OnDownloadProgress(kind, bytes);
                        }
                    },
                    Qt::QueuedConnection);
            }
            return 0;
        };
}

void LauncherApp::OnHttpCompleted(int kind, const http::CCurlHttpResponse& response) {
    const bool success = response.m_success;
    const uint8_t* bytes = response.m_body.data();
    const size_t count = response.m_body.size();
    // Self-update kinds go to m_selfUpdate under the lock; a result arriving after it was reset is
    // dropped.
    if (kind >= update::KindVersionFile && kind <= update::KindExecutableSignature) {
        std::lock_guard hold(m_selfUpdateLock);
        if (m_selfUpdate) {
            m_selfUpdate->OnHttpResult(kind, success, response.m_status, response.m_errorText,
                                       bytes, count);
        }
        return;
    }
    // The asynchronous address's answer is not used.
    if (kind >= update::KindServerInfo && kind <= update::KindGameMovie && m_updateDlg) {
        m_updateDlg->OnHttpResult(kind, success, bytes, count, response.Request().m_url,
                                  {response.m_status, response.m_validator});
    }
}

void LauncherApp::ExitInstance() {
    // The player, the windows and the self-update are released before the file service and the
    // HTTP client shut down.
    m_gamePlayer.reset();
    m_updateDlg.reset();
    {
        std::lock_guard hold(m_selfUpdateLock);
        m_selfUpdate.reset();
    }
    m_launcherDlg.reset();
    service::CFileService::Shutdown();
    http::CCurlHttpClient::Shutdown();
    // The script runs detached through /bin/sh only after every service has stopped.
    if (m_updatePending) {
        const std::string script =
            hoplib::string::WideToUtf8(m_cacheDir) + update::UpdateScriptName;
        hoplib::Log(hoplib::LogLevelProgress, L"starting the update script %s", script.c_str());
        platform::StartDetached({"/bin/sh", script});
    }
}

}  // namespace app

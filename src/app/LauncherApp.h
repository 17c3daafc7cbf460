#pragma once

#include <QImage>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "http/CCurlHttpRequest.h"
#include "launcher/ILauncherHost.h"
#include "settings/LauncherConfig.h"
#include "update/SelfUpdate.h"
#include "update/UpdateHost.h"

namespace http {
class CCurlHttpResponse;
}
namespace game {
class CShockwaveFlash;
}
namespace launcher {
class CLauncherTranslucentDlg;
}
namespace update {
class UpdateDlg;
}

namespace app {

// The one application object: reads the package and the settings, prepares the cache, starts the
// version check, runs the first window and, when it returns, shuts everything down again. It
// carries the values the windows hand to one another and routes the HTTP completions of the
// update flow and the self-update.
class LauncherApp : public update::UpdateHost,
                    public update::SelfUpdateHost,
                    public launcher::ILauncherHost {
public:
    // Exit codes of Run.
    static constexpr int ExitOk = 0;
    static constexpr int ExitStartFailed = 1;

    LauncherApp();
    explicit LauncherApp(settings::ShowMessageFn showMessage);
    ~LauncherApp() override;
    LauncherApp(const LauncherApp&) = delete;
    LauncherApp& operator=(const LauncherApp&) = delete;

    // What the process must set up before the QApplication exists (the web engine of the launcher
    // page).
    static void PrepareBeforeApplication();

    // The start routine, then the exit routine. arguments[0] is the program. A QApplication must
    // exist.
    int Run(const std::vector<std::string>& arguments);

    // The start routine's first part: package, settings and main picture; false when start-up
    // must end (its message has been shown).
    bool InitInstance();

    void SetStartUrl(const std::string& address) override { m_startUrl = address; }
    // Runs the update window and, once it ended ready, the game. The game's player started with
    // the client (or starts with the update window after an update that stopped), so that the
    // game plays as soon as its window opens.
    int StartGame() override;
    void StartVersionCheck();
    // The translucent launcher window with the main picture, run modally.
    int ShowTranslucentLauncher();
    void SetFlashVars(const std::string& text) override { m_flashVars = text; }
    void SetCdnAddress(const std::string& address) override;
    void MarkReadyToPlay() override;
    void MarkUpdatePending() override { m_updatePending = true; }
    void RequestQuit() override;
    // GET of the address without caching; its completion comes back through OnHttpCompleted.
    void RequestHttp(int kind, const std::string& address) override;
    void RequestHttp(int kind, const std::string& address,
                     const std::vector<std::string>& headers) override;

    const settings::LauncherConfig& Config() const override { return m_config; }
    const QImage& MainBitmap() const { return m_mainBitmap; }
    std::wstring CacheDir() const override { return m_cacheDir; }
    std::string CdnUrl() const override { return m_cdnUrl; }
    const std::string& FlashVars() const { return m_flashVars; }
    const std::string& StartUrl() const { return m_startUrl; }
    bool StartHidden() const override { return m_startHidden; }
    void SetStartHidden(bool hidden) override { m_startHidden = hidden; }
    const settings::LauncherSettings& Settings() const override { return m_config.Settings(); }
    bool LoadPackageImage(const std::string& entryName, QImage& image) const override {
        return m_config.LoadPackageImage(entryName, image);
    }
    bool ReadyToPlay() const { return m_readyToPlay; }
    bool UpdatePending() const { return m_updatePending; }

private:
    // Where the game takes over once the update window ended ready.
    int OpenGameWindow();
    // The game's relaunch: none while an update is pending, since its script starts the new
    // client.
    void RelaunchUnlessUpdating();
    // The start path without a start address: the launcher window.
    int RunLauncherWindow();
    void DesktopIntegration();
    // False when the cache folder cannot be made (its message has been shown).
    bool PrepareCache();
    void RemoveLeftovers(const std::string& folder);
    void ExitInstance();
    // The completion routing.
    void OnHttpCompleted(int kind, const http::CCurlHttpResponse& response);
    // Hands a download's bytes so far to the update window.
    http::ProgressFunction DownloadProgressReporter(int kind);

    settings::LauncherConfig m_config;
    QImage m_mainBitmap;
    std::string m_executablePath;
    std::string m_executableFolder;  // ends in '/'
    std::unique_ptr<update::UpdateDlg> m_updateDlg;
    std::unique_ptr<launcher::CLauncherTranslucentDlg> m_launcherDlg;
    std::unique_ptr<game::CShockwaveFlash> m_gamePlayer;  // started for the next game window
    std::mutex m_selfUpdateLock;
    std::unique_ptr<update::SelfUpdate> m_selfUpdate;
    std::string m_startUrl;
    std::string m_flashVars;
    std::string m_cdnUrl;
    std::wstring m_cacheDir;
    bool m_readyToPlay = false;
    bool m_startHidden = false;
    std::atomic<bool> m_updatePending{false};
    std::atomic<bool> m_quitRequested{false};
    std::atomic<bool> m_gameWindowOpen{false};
};

}  // namespace app

#pragma once

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/ClientCommands.h"
#include "bridge/MovieCall.h"
#include "gamelogic/FramePieces.h"
#include "gamelogic/GameButtons.h"
#include "gamelogic/GameTitle.h"
#include "gamelogic/GameWindowStates.h"
#include "gamelogic/InputFilter.h"
#include "gamelogic/TrayIcon.h"
#include "player/CShockwaveFlash.h"

class QLabel;
class QSystemTrayIcon;

namespace platform {
class GlobalHotKey;
}

namespace settings {
class LauncherConfig;
}
namespace skin {
class CxSkinButton;
}

namespace game {

// What the application hands the game window.
struct GameWindowSetup {
    std::string cacheDir;       // ends in '/'
    std::string flashVars;      // the game parameters of the server information
    uint16_t resourcePort = 0;  // the local resource server the movie's sockets reach
    // The game's own addresses (first address, update server, start address, content server):
    // the movie's HTTP loads reach their hosts without a policy file.
    std::vector<std::string> gameAddresses;
    std::string executablePath;  // the running client, for the close prompt and the relaunch
    // Starts the client anew in place of relaunching executablePath, when set.
    std::function<void()> relaunch;
    // A player from PreparePlayer, already started; the window starts its own without one.
    std::unique_ptr<CShockwaveFlash> player;
};

// The window that plays the game: a borderless window over the work area with its own frame,
// title, logo and skin buttons around the Flash player. Every decision lives in the window-free
// game logic; this class applies it to widgets.
class CGameDialog : public QDialog, public IGameCommandTarget, public IMovieCaller {
    Q_OBJECT

public:
    CGameDialog(const settings::LauncherConfig& config, GameWindowSetup setup);
    ~CGameDialog() override;
    CGameDialog(const CGameDialog&) = delete;
    CGameDialog& operator=(const CGameDialog&) = delete;

    // Builds the window and runs it until it ends.
    int DoModal();

    // Starts a hidden player for a game window that opens later. Its page and player take
    // seconds to start; started while other windows run, the movie plays once the window opens.
    // Null when the player files are missing.
    static std::unique_ptr<CShockwaveFlash> PreparePlayer(const settings::LauncherConfig& config);

    // IGameCommandTarget
    void EndDialog() override;
    void Relaunch() override;
    void EnableMovieKeys() override { m_input.EnableMovieKeys(); }
    bool SetButtonLink(int buttonId, const std::string& url) override;
    void ShowButton(int buttonId) override;
    void SetTitleSuffix(const std::string& text) override;
    void SendClientInfo() override;
    bool IsMinimizedByButton() const override { return m_minimizedByButton; }
    void StartTaskbarFlash() override;
    bool IsFullScreen() const override { return m_states.FullScreen(); }
    void EnterFullScreen() override;
    void LeaveFullScreen() override;

    // IMovieCaller
    bool HasFlashControl() const override { return m_flash != nullptr; }
    void CallFunction(const std::wstring& request) override;
    void ShowMessage(const std::string& text) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    bool OnInitDialog();
    bool LoadGameMovie();
    // A game that cannot start: the message under the start-up failure title, then the window
    // ends instead of showing a player without a game.
    void FailStart(const std::string& text);
    void StartMovie(bool sendGameParams);
    void CreateButtons(const QImage& style);
    void ArrangeChildren();
    void ApplyWindowRect(const QRect& rect);
    void MaximizeToWorkArea();
    void RestoreNormal();
    void ToggleFullScreen();
    void ShowFullScreenRect(const QRect& rect);
    void OnButton(int plan);
    void ShowButtonMenu();
    void ConfirmClose(bool stopMovieFirst);
    void OnFlashCall(const QString& request);
    void OnPlayerLost();
    void ApplyHiding(WindowHiding::Step step);
    QIcon TrayIconPicture() const;
    void RegisterHotKey();
    void OnHotKey();
    void OnTrayNotify(int reason);
    void ConfirmClearCache();
    void ClearUrlCache();
    void ApplyInput(const InputDecision& decision);
    int HitTest(QPoint global) const;

    const settings::LauncherConfig& m_config;
    GameWindowSetup m_setup;
    QRect m_workArea;
    FramePieces m_pieces;
    std::array<QPixmap, FramePieceCount> m_edgeBitmaps;
    std::vector<ButtonPlan> m_plans;
    std::vector<skin::CxSkinButton*> m_buttons;  // one per plan, owned by the window
    GameTitle m_title;
    GameWindowStates m_states;
    InputFilter m_input;
    StripDrag m_drag;
    QLabel* m_logo = nullptr;
    CShockwaveFlash* m_flash = nullptr;
    QSize m_minTrack;
    bool m_initialized = false;
    bool m_startFailed = false;
    bool m_gameParamsSent = false;
    WindowHiding m_hiding;
    QSystemTrayIcon* m_tray = nullptr;
    platform::GlobalHotKey* m_hotKey = nullptr;
    bool m_minimizedByButton = false;
    bool m_autoBoot = false;
    bool m_ending = false;
    int m_flashTimer = 0;
};

}  // namespace game

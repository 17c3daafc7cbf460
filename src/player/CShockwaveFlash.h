#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ini/SocketTargets.h"
#include "player/PlayerRestartLimit.h"

class QWebEngineProfile;
class QWebEnginePage;
class QWebEngineView;
class QWebChannel;
class QTimer;

namespace game {

class FlashPageHost;
class FlashSchemeHandler;
class MovieHttpLoads;
class SocketRelay;

// The Flash player control: a movie player in a web view of its own (an off-the-record profile
// that no other page shares). Create it early: the player starts while the window is being built,
// and a movie handed over later plays at once. When the page's process ends, the page starts
// again with the same movie (a few times only, see PlayerRestartLimit).
class CShockwaveFlash : public QWidget {
    Q_OBJECT
public:
    CShockwaveFlash();
    // nowMs: the clock the restart limit counts on.
    explicit CShockwaveFlash(std::function<int64_t()> nowMs);
    ~CShockwaveFlash() override;

    // Creates the player inside parent at rect; false when the player files are missing.
    bool Create(const QString& windowName, const QRect& rect, QWidget* parent, int childId);
    int ChildId() const { return m_childId; }

    // Plays these movie bytes (replacing any movie). Calls made before the movie has run its first
    // frame are held and delivered in order once it has.
    void LoadMovie(QByteArray movie);
    // Lets the movie's sockets reach this loopback port (for example the local resource server).
    bool AllowLoopbackSocket(uint16_t port);
    // Lets the movie's sockets reach the game's servers, each port when its socket policy allows
    // it. Call before LoadMovie: the player gets its list with the movie.
    bool AllowSocketTargets(const std::vector<settings::SocketTarget>& targets);

    void Play();
    void Stop();
    bool IsPlaying() const { return m_playing; }
    // Calls a function the movie registered, from the external-interface request text. The
    // movie's answer is not waited for: the result is always empty. A function the movie never
    // registered is not called.
    std::wstring CallFunction(const std::wstring& request);
    // Lets the movie's HTTP loads reach these game addresses and the local resource server's
    // loopback port without a policy file.
    void AllowGameHttpHosts(const std::vector<std::string>& gameAddresses, uint16_t resourcePort);
    // Forgets what the player's web engine cached from the web and the policy files the movie's
    // HTTP loads were checked against.
    void ClearHttpCache();
    // The player has no local-file sandbox to lift; kept for the callers of the control.
    void DisableLocalSecurity() {}

    bool IsPlayerReady() const { return m_playerReady; }
    // Port of the socket relay, 0 before AllowLoopbackSocket.
    uint16_t RelayPort() const;

signals:
    void FSCommand(const QString& command, const QString& args);
    void FlashCall(const QString& request);
    // The player is loaded and waits for a movie.
    void PlayerReady();
    // The movie has run its first frame.
    void MovieStarted();
    // The page's process ended and a new page plays the same movie again (without a movie, the
    // new page emits PlayerReady instead); the movie's state and the calls it had received are
    // gone.
    void PlayerRestarted();
    // The page's process ended once too often; the player stays dead.
    void PlayerLost();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // On the screen: visible in a window that is not minimised.
    void UpdateShown();
    void SendShown();
    bool StartRelay();
    void RunScript(const QString& script);
    void OnPageReady();
    void OnProcessEnded(int status);
    void OnPlayerReady();
    void LoadPublishedMovie();
    QString SocketProxies() const;

    int m_childId = 0;
    bool m_pageReady = false;
    bool m_playerReady = false;
    bool m_playing = false;
    bool m_restarting = false;
    bool m_shown = true;
    QTimer* m_hiddenFrames = nullptr;
    QStringList m_waitingScripts;
    QUrl m_pageUrl;
    QString m_movieAddress;
    PlayerRestartLimit m_restarts;
    QWebEngineProfile* m_profile = nullptr;
    QWebEnginePage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
    QWebChannel* m_channel = nullptr;
    FlashPageHost* m_host = nullptr;
    FlashSchemeHandler* m_scheme = nullptr;
    SocketRelay* m_relay = nullptr;
    MovieHttpLoads* m_httpLoads = nullptr;
    QList<uint16_t> m_socketPorts;
    QList<std::pair<QString, uint16_t>> m_socketTargets;
};

}  // namespace game

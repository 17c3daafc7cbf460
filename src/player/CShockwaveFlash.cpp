/*
 * Hosts a Flash movie player that runs as scripts in a web-engine page inside a Qt widget. Create
 * builds a private profile, a scheme handler that publishes movies, and a web channel through
 * which FlashPageHost reports the page's events as this widget's signals. Control calls become
 * calls on the page's flashHost object, held by RunScript until the page reports ready. When the
 * page's render process ends, m_restarts decides between reloading the page (then the last movie
 * with its play state) and emitting PlayerLost. While the widget is hidden or minimised, a timer
 * drives the movie's frames.
 */
#include "player/CShockwaveFlash.h"

#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/UrlOpener.h"
#include "player/FlashPageHost.h"
#include "player/FlashPlayerScheme.h"
#include "player/MovieHttpLoads.h"
#include "player/PlayerFileServer.h"
#include "player/PlayerFolder.h"
#include "player/SocketRelay.h"
#include "support/Log.h"
#include "support/TickCount.h"

// The page's files are compiled into this static library; its resources need an explicit start.
static void InitFlashPageResources() {
    // The macro must be expanded outside any namespace, hence this global function, which Create
    // calls before loading the page.
    Q_INIT_RESOURCE(flash_page);
}

namespace game {

namespace {

// How often a player that is not on the screen runs its movie's frames.
constexpr int HiddenFrameIntervalMs = 250;

// One value as a script literal.
QString ScriptText(const QString& text) {
    // Wraps the text in a one-element JSON array and cuts off the brackets. What is left is a
    // quoted, escaped string that scripts read as a literal; for example, a"b becomes "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

bool IsPlayerAddress(const QUrl& url) {
    return url.scheme() == FlashSchemeName && url.host() == "player";
}

// Web addresses the movie opens go to the user's browser.
void OpenOutside(QUrl url) {
    if (url.scheme() != "http" && url.scheme() != "https") {
        return;
    }
    // The player appends an empty query to every address it opens.
    if (url.hasQuery() && url.query().isEmpty()) {
        url.setQuery(QString());
    }
    platform::OpenUrl(url.toString().toStdString());
}

// A window the movie opens: its first address goes to the user's browser, then it goes away.
class OutsideWindowPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        // Every request of such a window is refused once its address has been handed out.
        // deleteLater is used because the page is still inside its own callback.
        OpenOutside(url);
        deleteLater();
        return false;
    }
};

// The player page. It never leaves its own origin: another page in it would reach the control's
// channel. What its scripts report as errors goes to the log.
class FlashPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        // Navigations inside the player origin go ahead. All others are refused, and only
        // main-frame ones are handed to the browser.
        if (IsPlayerAddress(url)) {
            return true;
        }
        if (isMainFrame) {
            OpenOutside(url);
        }
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override {
        // Parented to this page so it is freed with the page if it never navigates.
        return new OutsideWindowPage(profile(), this);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override {
        // Errors are always logged; other levels are logged only when LAUNCHER_FLASH_CONSOLE is
        // set to any value.
        if (level == ErrorMessageLevel || qEnvironmentVariableIsSet("LAUNCHER_FLASH_CONSOLE")) {
            hoplib::Log(hoplib::LogLevelError, L"Flash page: %ls (%ls:%d)",
                        message.toStdWString().c_str(), source.toStdWString().c_str(), line);
        }
    }
};

const wchar_t* ProcessEndText(int status) {
    switch (status) {
        case QWebEnginePage::NormalTerminationStatus:
            return L"normal exit";
        case QWebEnginePage::AbnormalTerminationStatus:
            return L"abnormal exit";
        case QWebEnginePage::CrashedTerminationStatus:
            return L"crashed";
        case QWebEnginePage::KilledTerminationStatus:
            return L"killed";
        default:
            return L"unknown";
    }
}

int64_t SteadyNowMs() {
    return static_cast<int64_t>(hoplib::TickCount());
}

}  // namespace

CShockwaveFlash::CShockwaveFlash() : CShockwaveFlash(SteadyNowMs) {}

// The clock is handed to m_restarts. The default constructor passes the tick count, and other
// callers can pass their own clock.
CShockwaveFlash::CShockwaveFlash(std::function<int64_t()> nowMs) : m_restarts(std::move(nowMs)) {}

// The page and the profile have no Qt parent, so they are deleted here. The view goes first so it
// never shows a deleted page.
CShockwaveFlash::~CShockwaveFlash() {
    // A page must go before its profile.
    delete m_view;
    delete m_page;
    delete m_profile;
}

bool CShockwaveFlash::Create(const QString& windowName, const QRect& rect, QWidget* parent,
                             int childId) {
    const QString playerFolder = PlayerFolder();
    // Nothing is built without a player folder or when Create has already succeeded.
    if (playerFolder.isEmpty() || m_page != nullptr) {
        return false;
    }
    InitFlashPageResources();
    setParent(parent);
    setObjectName(windowName);
    setGeometry(rect);
    m_childId = childId;

    // A default-constructed profile is off the record and belongs to this widget alone, so the
    // scheme handler installed on it serves only this page.
    m_profile = new QWebEngineProfile();
    m_scheme = new FlashSchemeHandler(playerFolder, this);
    m_profile->installUrlSchemeHandler(FlashSchemeName, m_scheme);
    m_page = new FlashPage(m_profile);
    // Media may start without a user click.
    m_page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);

    m_host = new FlashPageHost(this);
    m_channel = new QWebChannel(this);
    // The page's scripts find these objects by the names host and http.
    m_channel->registerObject("host", m_host);
    m_httpLoads = new MovieHttpLoads(this);
    m_channel->registerObject("http", m_httpLoads);
    m_scheme->SetHttpLoads(m_httpLoads);
    m_page->setWebChannel(m_channel);
    connect(m_host, &FlashPageHost::PageReady, this, &CShockwaveFlash::OnPageReady);
    connect(m_host, &FlashPageHost::PlayerReady, this, &CShockwaveFlash::OnPlayerReady);
    connect(m_host, &FlashPageHost::PlayerFailed, this, [](const QString& error) {
        hoplib::Log(hoplib::LogLevelError, L"Flash player failed: %ls",
                    error.toStdWString().c_str());
    });
    connect(m_page, &QWebEnginePage::loadFinished, this, [](bool ok) {
        if (!ok) {
            hoplib::Log(hoplib::LogLevelError, L"Flash player page did not load");
        }
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                OnProcessEnded(status);
            });
    // Movie events pass straight through as this widget's signals.
    connect(m_host, &FlashPageHost::MovieStarted, this, &CShockwaveFlash::MovieStarted);
    connect(m_host, &FlashPageHost::FlashCall, this, &CShockwaveFlash::FlashCall);
    connect(m_host, &FlashPageHost::FSCommand, this, &CShockwaveFlash::FSCommand);

    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The timer runs only while the player is hidden, because SendShown starts and stops it.
    m_hiddenFrames = new QTimer(this);
    m_hiddenFrames->setInterval(HiddenFrameIntervalMs);
    connect(m_hiddenFrames, &QTimer::timeout, this, [this] {
        // The warm-up movie of a player started ahead needs no frames.
        if (m_pageReady && !m_movieAddress.isEmpty()) {
            m_page->runJavaScript("flashHost.tickHidden();");
        }
    });
    // Sets the starting shown state and timer; the page learns of it once it reports ready.
    UpdateShown();
    m_pageUrl = QUrl(QString(FlashPageOrigin) + "/player.html");
    auto* files = new PlayerFileServer(playerFolder, this);
    if (files->Listen()) {
        // The file server's base address reaches the page as the URL fragment, and only when the
        // server could listen.
        m_pageUrl.setFragment(files->BaseAddress());
    }
    m_page->load(m_pageUrl);
    return true;
}

bool CShockwaveFlash::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
            UpdateShown();
            break;
        case QEvent::ParentChange:
            // Minimising reaches only the window itself.
            window()->installEventFilter(this);
            UpdateShown();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

bool CShockwaveFlash::eventFilter(QObject* watched, QEvent* event) {
    // Filters stay installed on earlier windows after a reparent; comparing with the current
    // window makes those earlier windows count for nothing.
    if (watched == window() && event->type() == QEvent::WindowStateChange) {
        UpdateShown();
    }
    return QWidget::eventFilter(watched, event);
}

void CShockwaveFlash::UpdateShown() {
    // The player counts as shown when it is visible and its top window is not minimised.
    const bool shown = isVisible() && !window()->isMinimized();
    // Before Create, or when nothing changed, nothing is sent.
    if (m_page == nullptr || shown == m_shown) {
        return;
    }
    m_shown = shown;
    m_page->setVisible(shown);
    SendShown();
}

void CShockwaveFlash::SendShown() {
    // The hidden-frame timer runs exactly while the player is hidden.
    if (m_shown) {
        m_hiddenFrames->stop();
    } else {
        m_hiddenFrames->start();
    }
    // Before the page is ready, only the timer changes, and OnPageReady sends the state later.
    if (m_pageReady) {
        m_page->runJavaScript(m_shown ? "flashHost.setShown(true);" : "flashHost.setShown(false);");
    }
}

void CShockwaveFlash::OnPageReady() {
    m_pageReady = true;
    SendShown();
    // The shown state goes first, then the queued scripts in the order they were run. The queue is
    // emptied before the loop, so the loop works on its own copy.
    for (const QString& script : std::exchange(m_waitingScripts, {})) {
        m_page->runJavaScript(script);
    }
}

void CShockwaveFlash::OnProcessEnded(int status) {
    // Scripts that were waiting for the old page are dropped, along with its ready flags.
    m_pageReady = false;
    m_playerReady = false;
    m_waitingScripts.clear();
    // m_restarts, running on the clock given to the constructor, decides whether another restart
    // is allowed.
    if (!m_restarts.TryRestart()) {
        hoplib::Log(hoplib::LogLevelError, L"Flash player process ended (%ls), not restarting",
                    ProcessEndText(status));
        emit PlayerLost();
        return;
    }
    hoplib::Log(hoplib::LogLevelError, L"Flash player process ended (%ls), restarting",
                ProcessEndText(status));
    // Loading the page again starts a process for it; the movie's bytes are still published.
    // A movie handed over while the new page still starts would go to its warm-up movie.
    m_restarting = true;
    m_page->load(m_pageUrl);
}

void CShockwaveFlash::OnPlayerReady() {
    m_playerReady = true;
    // The restart flag is cleared either way. A first start, or a restart before any movie was
    // loaded, only reports PlayerReady.
    if (!std::exchange(m_restarting, false) || m_movieAddress.isEmpty()) {
        emit PlayerReady();
        return;
    }
    LoadPublishedMovie();
    // m_playing holds the effect of the last Play, Stop or LoadMovie, so a stopped movie is paused
    // again after its reload.
    if (!m_playing) {
        RunScript("flashHost.pause();");
    }
    emit PlayerRestarted();
}

void CShockwaveFlash::RunScript(const QString& script) {
    if (m_page == nullptr) {
        return;
    }
    // Before Create, scripts are dropped; before the page is ready, they queue in order. The
    // player's own readiness is not awaited.
    if (m_pageReady) {
        m_page->runJavaScript(script);
    } else {
        m_waitingScripts.push_back(script);
    }
}

bool CShockwaveFlash::StartRelay() {
    // The relay is made once and kept, and every allow call asks it to listen.
    if (m_relay == nullptr) {
        m_relay = new SocketRelay(this);
    }
    return m_relay->Listen();
}

bool CShockwaveFlash::AllowLoopbackSocket(uint16_t port) {
    if (!StartRelay()) {
        return false;
    }
    m_relay->AllowPort(port);
    // A port is recorded once, however often it is allowed.
    if (!m_socketPorts.contains(port)) {
        m_socketPorts.push_back(port);
    }
    return true;
}

bool CShockwaveFlash::AllowSocketTargets(const std::vector<settings::SocketTarget>& targets) {
    // An empty list succeeds without starting the relay.
    if (targets.empty()) {
        return true;
    }
    if (!StartRelay()) {
        return false;
    }
    for (const settings::SocketTarget& target : targets) {
        const QString host = QString::fromStdString(target.host);
        // Each port of the inclusive range is a target of its own, so host h with ports 80 to 82
        // gives three; a firstPort above lastPort gives none.
        for (unsigned port = target.firstPort; port <= target.lastPort; ++port) {
            m_relay->AllowTarget(host, static_cast<uint16_t>(port));
            m_socketTargets.push_back({host, static_cast<uint16_t>(port)});
        }
    }
    return true;
}

uint16_t CShockwaveFlash::RelayPort() const {
    // 0 while no relay exists.
    return m_relay != nullptr ? m_relay->Port() : 0;
}

QString CShockwaveFlash::SocketProxies() const {
    QJsonArray proxies;
    for (const uint16_t port : m_socketPorts) {
        // Each loopback port is listed under both localhost and 127.0.0.1. m_relay exists whenever
        // either list is non-empty, because only StartRelay's callers fill the lists.
        for (const char* host : {"localhost", "127.0.0.1"}) {
            QJsonObject proxy;
            proxy["host"] = host;
            proxy["port"] = port;
            proxy["proxyUrl"] = m_relay->ProxyAddress(host, port);
            proxies.append(proxy);
        }
    }
    for (const auto& [host, port] : m_socketTargets) {
        proxies.append(QJsonObject{
            {"host", host}, {"port", port}, {"proxyUrl", m_relay->ProxyAddress(host, port)}});
    }
    return QString::fromUtf8(QJsonDocument(proxies).toJson(QJsonDocument::Compact));
}

void CShockwaveFlash::LoadMovie(QByteArray movie) {
    // Before Create, there is nowhere to publish the movie.
    if (m_scheme == nullptr) {
        return;
    }
    // The published address is kept so a restart can load the same movie again.
    m_movieAddress = m_scheme->PublishMovie(std::move(movie));
    LoadPublishedMovie();
    m_playing = true;
}

void CShockwaveFlash::LoadPublishedMovie() {
    // The proxy list is the one current at load time; sockets allowed later reach the page only
    // with the next load.
    RunScript(QString("flashHost.load(%1, %2);").arg(ScriptText(m_movieAddress), SocketProxies()));
}

void CShockwaveFlash::Play() {
    RunScript("flashHost.play();");
    m_playing = true;
}

void CShockwaveFlash::Stop() {
    RunScript("flashHost.pause();");
    m_playing = false;
}

std::wstring CShockwaveFlash::CallFunction(const std::wstring& request) {
    // The script runs without waiting for its result, so the return value is always empty.
    RunScript(QString("flashHost.call(%1);").arg(ScriptText(QString::fromStdWString(request))));
    return {};
}

void CShockwaveFlash::AllowGameHttpHosts(const std::vector<std::string>& gameAddresses,
                                         uint16_t resourcePort) {
    // Ignored before Create.
    if (m_httpLoads != nullptr) {
        m_httpLoads->AllowWithoutPolicy(gameAddresses, resourcePort);
    }
}

void CShockwaveFlash::ClearHttpCache() {
    // Clears both the engine's HTTP cache and what MovieHttpLoads has cached.
    if (m_profile != nullptr) {
        m_profile->clearHttpCache();
    }
    if (m_httpLoads != nullptr) {
        m_httpLoads->ForgetCached();
    }
}

}  // namespace game

/*
 * Hosts the game in a frameless Qt dialog: a skinned frame cut from the package's style image,
 * skin buttons, a logo and the Flash player child that receives the decrypted movie. Geometry and
 * visibility come from GameWindowStates, input from InputFilter through an application-wide event
 * filter, and hiding and flashing from WindowHiding; the dialog applies each decision they return.
 * DoModal must run first, because OnInitDialog sets m_initialized only at its end and painting and
 * layout wait for it. Every close passes through ConfirmClose, and only EndDialog lets closeEvent
 * accept.
 */
#include "gamewindow/CGameDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "bridge/ClientInfo.h"
#include "bridge/FlashRequest.h"
#include "gamelogic/AutoRun.h"
#include "gamelogic/BorderHitTest.h"
#include "gamelogic/ButtonMenu.h"
#include "gamelogic/ClosePrompt.h"
#include "gamelogic/ConfigIni.h"
#include "gamelogic/GameIds.h"
#include "gamelogic/GameLayout.h"
#include "gamelogic/GameMovieFile.h"
#include "gamelogic/Relaunch.h"
#include "hotkey/GlobalHotKey.h"
#include "platform/MessageBox.h"
#include "platform/WorkArea.h"
#include "player/CShockwaveFlash.h"
#include "player/FlashMemoryStream.h"
#include "player/MovieLoading.h"
#include "player/PlayerFolder.h"
#include "settings/LauncherConfig.h"
#include "settings/ToWide.h"
#include "skin/CxSkinButton.h"
#include "support/Log.h"
#include "support/TickCount.h"

namespace game {

namespace {

constexpr char StartFailureTitle[] = "启动失败";
constexpr char PlayerLostText[] = "游戏播放器异常退出，请重新启动游戏。";

// Passing the size keeps the whole string, embedded NUL bytes included, with no length scan.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The low byte is red: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
QColor FromColorRef(int colorRef) {
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

// Anything left as Other passes the event filter untouched, including left presses and releases,
// which still carry screenPoint.
InputEvent ToInputEvent(QEvent* event) {
    InputEvent input;
    switch (event->type()) {
        case QEvent::KeyPress:
            input.kind = InputEvent::KeyDown;
            input.key = static_cast<QKeyEvent*>(event)->key();
            break;
        case QEvent::KeyRelease:
            // X11 key repeat sends a release before every repeated press; only a real release
            // ends the hold.
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
                input.kind = InputEvent::KeyUp;
                input.key = static_cast<QKeyEvent*>(event)->key();
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            input.screenPoint = mouse->globalPosition().toPoint();
            // A right-button double click counts as a second RightButtonDown, because only a
            // release maps to RightButtonUp.
            if (mouse->button() == Qt::RightButton) {
                input.kind = event->type() == QEvent::MouseButtonRelease
                                 ? InputEvent::RightButtonUp
                                 : InputEvent::RightButtonDown;
            } else if (mouse->button() == Qt::LeftButton &&
                       event->type() == QEvent::MouseButtonDblClick) {
                input.kind = InputEvent::LeftDoubleClick;
            }
            break;
        }
        default:
            break;
    }
    return input;
}

}  // namespace

// The work area is read once, here. The plans, the states and the layout all work from that
// rectangle, and nothing is shown until DoModal.
CGameDialog::CGameDialog(const settings::LauncherConfig& config, GameWindowSetup setup)
    : QDialog(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint),
      m_config(config),
      m_setup(std::move(setup)),
      m_workArea(platform::WorkArea()),
      m_pieces(FramePiecesFromSettings(config.Settings())),
      m_plans(PlanButtons(config.Settings(), m_workArea)),
      m_title(config.Settings().title, config.Settings().version),
      m_states(m_workArea, QSize(config.Settings().minGameWidth, config.Settings().minGameHeight),
               m_plans),
      m_input([] { return hoplib::TickCount(); }),
      m_hiding(QSystemTrayIcon::isSystemTrayAvailable()) {
    // paintEvent fills the whole rectangle black first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Lets mouseMoveEvent run with no button held, so the cursor follows the border zones and
    // StripDrag keeps its grab point current.
    setMouseTracking(true);
}

CGameDialog::~CGameDialog() {
    // Pairs with the install in OnInitDialog, so the application stops calling into this dialog
    // once it is gone.
    qApp->removeEventFilter(this);
}

// Only m_startFailed stops the window from showing. A false return from OnInitDialog alone, such
// as a missing style or logo image, still shows it.
int CGameDialog::DoModal() {
    OnInitDialog();
    if (m_startFailed) {
        return QDialog::Rejected;
    }
    show();
    hoplib::Log(hoplib::LogLevelProgress, L"game window shown");
    // Not QDialog::exec: hiding the window to the notification area would end that loop.
    QEventLoop loop;
    // The loop returns the code given to done: Accepted from EndDialog, or Rejected from a later
    // FailStart.
    connect(this, &QDialog::finished, &loop, &QEventLoop::exit);
    return loop.exec();
}

// Takes only the config, so the player can be created before any dialog exists; the work area and
// frame pieces are computed afresh. Returns nullptr when Create fails.
std::unique_ptr<CShockwaveFlash> CGameDialog::PreparePlayer(
    const settings::LauncherConfig& config) {
    const QRect rect =
        InitialFlashRect(platform::WorkArea().size(), FramePiecesFromSettings(config.Settings()));
    auto player = std::make_unique<CShockwaveFlash>();
    if (!player->Create(QString(), rect, nullptr, FlashControlId)) {
        return nullptr;
    }
    return player;
}

bool CGameDialog::OnInitDialog() {
    const settings::LauncherSettings& settings = m_config.Settings();
    // The window starts over the whole work area; the minimum size follows from the game's minimum
    // and the work area.
    setGeometry(m_workArea);
    RegisterHotKey();
    m_minTrack =
        MinimumTrackSize(QSize(settings.minGameWidth, settings.minGameHeight), m_workArea.size());
    setMinimumSize(m_minTrack);
    setWindowTitle(FromUtf8(m_title.WindowText()));
    // Installed on the whole application, so keys and clicks reaching the player's own objects
    // pass through eventFilter too, which then keeps only this window's.
    qApp->installEventFilter(this);

    QImage style;
    // This return skips FailStart, so the window still shows, with no frame bitmaps, player or
    // buttons.
    if (!m_config.LoadPackageImage("config/style.png", style)) {
        hoplib::Log(hoplib::LogLevelError, L"game window set-up stops: no config/style.png");
        return false;
    }
    // Pieces with an empty source rectangle keep a null pixmap, which paintEvent draws as nothing.
    for (int i = 0; i < FramePieceCount; ++i) {
        const QRect source = m_pieces.source[i];
        if (!source.isEmpty()) {
            m_edgeBitmaps[i] = QPixmap::fromImage(settings::CropBitmap(
                style, source.x(), source.y(), source.width(), source.height()));
        }
    }

    // A player handed over in the setup is used as is; otherwise one is created now.
    std::unique_ptr<CShockwaveFlash> player =
        m_setup.player ? std::move(m_setup.player) : PreparePlayer(m_config);
    if (!player) {
        hoplib::Log(hoplib::LogLevelError, L"game window: the Flash player cannot start");
        FailStart(MissingPlayerText());
        return false;
    }
    // Released because Qt's parent now owns the widget; the unique_ptr must not delete it as well.
    m_flash = player.release();
    m_flash->setParent(this);
    m_flash->setGeometry(InitialFlashRect(m_workArea.size(), m_pieces));
    m_flash->show();
    connect(m_flash, &CShockwaveFlash::FlashCall, this, &CGameDialog::OnFlashCall);
    // Resending only after a first send keeps a restart before StartMovie from delivering the
    // parameters twice.
    connect(m_flash, &CShockwaveFlash::PlayerRestarted, this, [this] {
        // The new page holds the call until the reloaded movie has run its first frame.
        if (m_gameParamsSent) {
            CallMovie(*this, InitGameParams, m_setup.flashVars.c_str());
        }
    });
    connect(m_flash, &CShockwaveFlash::PlayerLost, this, &CGameDialog::OnPlayerLost);
    // A port of 0 means no resource server, and no loopback socket is allowed.
    if (m_setup.resourcePort != 0) {
        m_flash->AllowLoopbackSocket(m_setup.resourcePort);
    }
    // A failed relay is only logged; the game goes on without it.
    if (!m_flash->AllowSocketTargets(settings.socketTargets)) {
        hoplib::Log(hoplib::LogLevelError, L"game window: the socket relay cannot listen");
    }
    m_flash->AllowGameHttpHosts(m_setup.gameAddresses, m_setup.resourcePort);
    // Buttons exist before the logo check, so a missing logo still leaves them in place.
    CreateButtons(style);

    QImage logo;
    if (!m_config.LoadPackageImage("config/logo.png", logo)) {
        // The game still plays, in a window that was never arranged and without its parameters.
        hoplib::Log(hoplib::LogLevelError, L"game window set-up stops: no config/logo.png");
        // Loads the movie without parameters. m_gameParamsSent stays false, so a player restart
        // sends none either.
        StartMovie(false);
        return false;
    }
    m_logo = new QLabel(this);
    m_logo->setPixmap(QPixmap::fromImage(logo));
    m_logo->setGeometry(LogoRect(settings, logo.size()));
    m_logo->show();

    // m_initialized is set before maximising, so the resize it causes arranges the children and
    // paintEvent draws the title.
    m_autoBoot = ReadAutoBoot(ConfigIniPath());
    m_initialized = true;
    // Also shows the restore button, hides the maximise button and arranges the children.
    MaximizeToWorkArea();
    StartMovie(true);
    return true;
}

void CGameDialog::StartMovie(bool sendGameParams) {
    // A movie or call handed over while the player page still starts would go to its warm-up
    // movie.
    auto start = [this, sendGameParams] {
        LoadGameMovie();
        if (sendGameParams) {
            CallMovie(*this, InitGameParams, m_setup.flashVars.c_str());
            m_gameParamsSent = true;
        }
    };
    if (m_flash->IsPlayerReady()) {
        start();
    } else {
        // Single-shot: only the first PlayerReady loads the movie; later restarts go through the
        // PlayerRestarted handler.
        connect(m_flash, &CShockwaveFlash::PlayerReady, this, start, Qt::SingleShotConnection);
    }
}

bool CGameDialog::LoadGameMovie() {
    // Plain concatenation: a cacheDir of "cache/" and an swf of "main.dat" give "cache/main.dat",
    // so cacheDir must carry its own separator.
    const std::string path = m_setup.cacheDir + m_config.Settings().swf;
    GameMovie movie = ReadGameMovie(path, m_config.Settings().aesKey);
    // Unreadable is only logged; the window stays open without a game.
    if (movie.status == GameMovieStatus::Unreadable) {
        hoplib::Log(hoplib::LogLevelError, L"game movie %s cannot be read", path.c_str());
        return false;
    }
    // A failed decryption shows the message but leaves the window open. NotAMovie, below, ends the
    // start through FailStart.
    if (movie.status == GameMovieStatus::DecryptionFailed) {
        ShowMessage(GameMovieErrorText);
        return false;
    }
    if (movie.status == GameMovieStatus::NotAMovie) {
        hoplib::Log(
            hoplib::LogLevelError,
            L"game movie cannot be read: not a Flash movie after decryption (check aesKey)");
        FailStart(GameMovieErrorText);
        return false;
    }
    // The stream reads from movie.bytes, which lives until this method returns.
    FlashMemoryStream stream(movie.bytes.data(), static_cast<uint32_t>(movie.bytes.size()));
    if (!LoadFromStream(m_flash, stream)) {
        return false;
    }
    m_flash->Play();
    m_flash->show();
    m_flash->DisableLocalSecurity();
    hoplib::Log(hoplib::LogLevelProgress, L"game movie loaded, %d bytes",
                static_cast<int>(movie.bytes.size()));
    return true;
}

// m_buttons is filled in plan order, so button i, plan i and the states' index i all name the same
// button. ArrangeChildren and OnButton rely on this.
void CGameDialog::CreateButtons(const QImage& style) {
    auto crop = [&style](const QRect& r) {
        return settings::CropBitmap(style, r.x(), r.y(), r.width(), r.height());
    };
    for (size_t i = 0; i < m_plans.size(); ++i) {
        const ButtonPlan& plan = m_plans[i];
        auto* button = new skin::CxSkinButton();
        button->Create(settings::ToWide(plan.caption), skin::StyleChild | skin::StyleVisible,
                       plan.createRect, this, plan.controlId);
        // Only the normal, down and over images are used; the other three skin slots stay empty.
        button->SetSkin(crop(plan.normalImage), crop(plan.downImage), crop(plan.overImage),
                        QImage(), QImage(), QImage(), 0, 0, 0);
        button->SetKind(static_cast<std::uint8_t>(plan.type));
        button->SetIndex(plan.index);
        if (!plan.url.empty()) {
            button->SetURL(plan.url);
        }
        if (!plan.tips.empty()) {
            button->SetToolTipText(settings::ToWide(plan.tips));
        }
        button->SetTextColor(static_cast<skin::ColorRef>(plan.textColor));
        // Matches GameWindowStates, which also starts these buttons invisible.
        if (plan.startsHidden) {
            button->hide();
        }
        if (plan.blinks) {
            button->SetBlink(true);
        }
        // i is captured by value, so each button reports its own plan index.
        connect(button, &QAbstractButton::clicked, this,
                [this, i] { OnButton(static_cast<int>(i)); });
        m_buttons.push_back(button);
    }
}

// Geometry and visibility are reapplied from m_states every time; a change in m_states shows only
// once this runs.
void CGameDialog::ArrangeChildren() {
    const ChildLayout layout = game::ArrangeChildren(size(), m_states.Look(), m_pieces, m_plans);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        // layout.buttons is indexed by the same plan index as m_buttons.
        m_buttons[i]->setGeometry(layout.buttons[i]);
        m_buttons[i]->setVisible(m_states.ButtonVisible(static_cast<int>(i)));
    }
    if (m_flash != nullptr) {
        m_flash->setGeometry(layout.flash);
    }
    if (m_logo != nullptr) {
        m_logo->setVisible(m_states.LogoVisible());
    }
    update();
}

void CGameDialog::ApplyWindowRect(const QRect& rect) {
    // Leaves the full-screen window state first, so the requested rectangle applies to a normal
    // window.
    if (isFullScreen()) {
        showNormal();
    }
    setGeometry(rect);
    ArrangeChildren();
}

void CGameDialog::MaximizeToWorkArea() {
    ApplyWindowRect(m_states.MaximizeToWorkArea());
    hoplib::Log(hoplib::LogLevelProgress, L"game window maximised");
}

void CGameDialog::RestoreNormal() {
    ApplyWindowRect(m_states.RestoreNormal());
    hoplib::Log(hoplib::LogLevelProgress, L"game window restored");
}

void CGameDialog::EnterFullScreen() {
    // Repeated calls do nothing, so the rectangle is never recomputed from an already full-screen
    // geometry.
    if (m_states.FullScreen()) {
        return;
    }
    // Falls back to the work area's size when the window has no screen yet.
    const QSize screenSize = screen() != nullptr ? screen()->size() : m_workArea.size();
    // When the frame and client rectangles coincide, as for a frameless window, the result is
    // (0,0) at the screen's size.
    ShowFullScreenRect(m_states.EnterFullScreen(frameGeometry(), geometry(), screenSize));
    hoplib::Log(hoplib::LogLevelProgress, L"game window full screen");
}

void CGameDialog::LeaveFullScreen() {
    if (!m_states.FullScreen()) {
        return;
    }
    ApplyWindowRect(m_states.LeaveFullScreen());
    // Restores the minimum that ShowFullScreenRect cleared.
    setMinimumSize(m_minTrack);
    hoplib::Log(hoplib::LogLevelProgress, L"game window leaves full screen");
}

void CGameDialog::ToggleFullScreen() {
    if (m_states.FullScreen()) {
        LeaveFullScreen();
    } else {
        EnterFullScreen();
    }
}

void CGameDialog::ShowFullScreenRect(const QRect& rect) {
    // Cleared so that a screen smaller than m_minTrack can still be covered.
    setMinimumSize(QSize(0, 0));
    setGeometry(rect);
    showFullScreen();
    ArrangeChildren();
}

// plan is the button's index from CreateButtons, which also indexes m_plans.
void CGameDialog::OnButton(int plan) {
    switch (m_plans[plan].role) {
        case ButtonRole::Close:
            // true marks the close as coming from the window rather than the menu.
            ConfirmClose(true);
            break;
        case ButtonRole::Maximize:
            MaximizeToWorkArea();
            break;
        case ButtonRole::Restore:
            RestoreNormal();
            break;
        case ButtonRole::Minimize:
            // Kept both here and in m_hiding; changeEvent clears both once the window is no longer
            // minimised.
            m_minimizedByButton = true;
            m_hiding.OnMinimizeButton();
            showMinimized();
            hoplib::Log(hoplib::LogLevelProgress, L"game window minimised");
            break;
        case ButtonRole::HideToTray:
            ApplyHiding(m_hiding.OnHideButton());
            break;
        case ButtonRole::Menu:
            ShowButtonMenu();
            break;
        default:
            break;
    }
}

// Carries out the Step that WindowHiding chose; the dialog itself holds none of the hiding state.
void CGameDialog::ApplyHiding(WindowHiding::Step step) {
    switch (step) {
        case WindowHiding::Step::HideToTray:
            // The icon is created lazily, on the first hide to the tray, and reused by every later
            // one.
            if (m_tray == nullptr) {
                // Stays in the notification area until the window goes, so that the same icon
                // hides the window again.
                // The window is the client: its icon's menu closing while it is hidden must not
                // end the run.
                QApplication::setQuitOnLastWindowClosed(false);
                m_tray = new QSystemTrayIcon(TrayIconPicture(), this);
                m_tray->setToolTip(
                    QString::fromStdWString(TrayToolTip(m_config.Settings().notityTitle)));
                auto* menu = new QMenu(this);
                // The icon menu's only entry goes through the same close prompt as the close
                // button.
                menu->addAction(FromUtf8(m_config.Settings().notifyCloseTitle), this,
                                [this] { ConfirmClose(true); });
                m_tray->setContextMenu(menu);
                connect(m_tray, &QSystemTrayIcon::activated, this,
                        [this](QSystemTrayIcon::ActivationReason reason) {
                            OnTrayNotify(static_cast<int>(reason));
                        });
            }
            // The icon is shown before the window hides, so the player always has a way back.
            m_tray->show();
            hide();
            hoplib::Log(hoplib::LogLevelProgress, L"game window hidden to the notification area");
            break;
        case WindowHiding::Step::Minimize:
            showMinimized();
            hoplib::Log(hoplib::LogLevelProgress, L"game window minimised");
            break;
        case WindowHiding::Step::Show:
            // Raised and activated as well, so the returning window comes in front with focus.
            showNormal();
            raise();
            activateWindow();
            hoplib::Log(hoplib::LogLevelProgress, L"game window shown again");
            break;
        case WindowHiding::Step::Nothing:
            break;
    }
}

QIcon CGameDialog::TrayIconPicture() const {
    // The client's own icon, else the square at the left of the package's logo (its emblem),
    // else the title strip.
    if (!QApplication::windowIcon().isNull()) {
        return QApplication::windowIcon();
    }
    if (m_logo != nullptr && !m_logo->pixmap().isNull()) {
        const QPixmap logo = m_logo->pixmap();
        // Example: a 300x64 logo gives its left 64x64 square.
        return QIcon(logo.copy(0, 0, std::min(logo.width(), logo.height()), logo.height()));
    }
    return QIcon(m_edgeBitmaps[TopPiece]);
}

void CGameDialog::RegisterHotKey() {
    // The hot key object is parented to the dialog.
    m_hotKey = new platform::GlobalHotKey(this);
    // On failure nothing is connected, so OnHotKey never runs and the tray icon is the only way
    // back.
    if (!m_hotKey->Register(Qt::Key_Home)) {
        hoplib::Log(hoplib::LogLevelProgress, L"the Home hot key is not available here");
        return;
    }
    connect(m_hotKey, &platform::GlobalHotKey::Activated, this, &CGameDialog::OnHotKey);
}

void CGameDialog::OnHotKey() {
    ApplyHiding(m_hiding.OnHotKey());
}

void CGameDialog::OnTrayNotify(int reason) {
    // A left click or double click toggles the window; the right button opens the icon's menu.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
        // Other reasons, such as the context menu, are left to Qt.
        ApplyHiding(m_hiding.OnTrayClick());
    }
}

void CGameDialog::ConfirmClearCache() {
    const settings::LauncherSettings& settings = m_config.Settings();
    // Only Ok clears; the prompt reuses the close prompt's flags.
    if (platform::ShowMessageBox(settings.clearFlashMsg, settings.clearFlashTitle,
                                 ClosePromptFlags) == platform::MessageBoxAnswer::Ok) {
        ClearUrlCache();
    }
}

void CGameDialog::ClearUrlCache() {
    if (m_flash != nullptr) {
        m_flash->ClearHttpCache();
        hoplib::Log(hoplib::LogLevelProgress, L"player cache cleared");
    }
}

void CGameDialog::ShowButtonMenu() {
    // No menu button, given as a negative index, means no menu.
    const int plan = FindButton(m_plans, MenuButton);
    if (plan < 0) {
        return;
    }
    QMenu menu(this);
    for (const MenuEntry& entry :
         BuildButtonMenu(m_config.Settings().menus, m_config.Settings().version, m_autoBoot)) {
        QAction* action = menu.addAction(FromUtf8(entry.text));
        // The command id rides in the action's data and is mapped back through CommandOfMenuId
        // after exec.
        action->setData(entry.commandId);
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    const QRect onScreen(m_buttons[plan]->mapToGlobal(QPoint(0, 0)), m_buttons[plan]->size());
    // exec blocks in its own loop and returns null when the menu is dismissed.
    QAction* chosen = menu.exec(ButtonMenuPosition(onScreen));
    if (chosen == nullptr) {
        return;
    }
    switch (CommandOfMenuId(chosen->data().toInt())) {
        case MenuCommand::ClosePrompt:
            // false marks the close as coming from the menu, which DecideClose may treat
            // differently from the window's close.
            ConfirmClose(false);
            break;
        case MenuCommand::ToggleFullScreen:
            ToggleFullScreen();
            break;
        case MenuCommand::ToggleAutoRun:
            // The new state is kept, so the next menu shows the right checkmark.
            m_autoBoot = ToggleAutoRun(m_autoBoot, CurrentAutoRunPlaces());
            break;
        case MenuCommand::ClearCache:
            ConfirmClearCache();
            break;
        case MenuCommand::None:
            break;
    }
}

// The prompt is modal. DecideClose turns the answer, the origin and whether the movie plays into
// steps, which run in order: stop, relaunch, then end, so the new copy starts before this window's
// loop ends.
void CGameDialog::ConfirmClose(bool stopMovieFirst) {
    const settings::LauncherSettings& settings = m_config.Settings();
    const bool ok =
        platform::ShowMessageBox(settings.closeMsg,
                                 ClosePromptCaption(settings.initname, m_setup.executablePath),
                                 ClosePromptFlags) == platform::MessageBoxAnswer::Ok;
    const CloseSteps steps =
        DecideClose(ok, stopMovieFirst ? CloseOrigin::Window : CloseOrigin::Menu,
                    m_flash != nullptr && m_flash->IsPlaying());
    if (steps.stopMovie) {
        m_flash->Stop();
    }
    if (steps.relaunch) {
        Relaunch();
    }
    if (steps.endDialog) {
        EndDialog();
    }
}

// m_ending is set before done, so any close event from here on is accepted instead of prompting
// again.
void CGameDialog::EndDialog() {
    m_ending = true;
    done(QDialog::Accepted);
}

// The setup's relaunch hook comes first, then its executable path, then the running executable.
void CGameDialog::Relaunch() {
    if (m_setup.relaunch) {
        m_setup.relaunch();
    } else if (m_setup.executablePath.empty()) {
        game::Relaunch();
    } else {
        game::Relaunch(m_setup.executablePath);
    }
}

// Returns false, leaving every link unchanged, when no button has that id.
bool CGameDialog::SetButtonLink(int buttonId, const std::string& url) {
    const int plan = FindButton(m_plans, buttonId);
    if (plan < 0) {
        return false;
    }
    m_buttons[plan]->SetURL(url);
    return true;
}

void CGameDialog::ShowButton(int buttonId) {
    // Only RevealedLinkButton ids take effect, and the layout is redone only when a button was
    // found.
    if (buttonId == RevealedLinkButton && m_states.RevealLinkButton()) {
        ArrangeChildren();
    }
}

void CGameDialog::SetTitleSuffix(const std::string& text) {
    // Changes only the painted title; the taskbar caption keeps the title and version.
    m_title.SetTitleSuffix(text);
    hoplib::Log(hoplib::LogLevelProgress, L"title now %s", m_title.Text().c_str());
    ArrangeChildren();
}

void CGameDialog::SendClientInfo() {
    game::SendClientInfo(*this, m_config.Settings().ipEchoUrl, m_config.Settings().from);
}

void CGameDialog::StartTaskbarFlash() {
    // A zero m_flashTimer means no timer, so repeated requests never stack timers. Requests before
    // a minimise by button start nothing.
    if (m_hiding.OnFlashRequest() && m_flashTimer == 0) {
        m_flashTimer = startTimer(TaskbarFlashPeriodMs);
        hoplib::Log(hoplib::LogLevelProgress, L"taskbar flash on");
    }
}

void CGameDialog::CallFunction(const std::wstring& request) {
    if (m_flash != nullptr) {
        m_flash->CallFunction(request);
    }
}

void CGameDialog::ShowMessage(const std::string& text) {
    // The box gets an empty title.
    platform::ShowMessageBox(text, std::string());
}

// m_startFailed tells DoModal not to show the window. done ends the loop if it is already running.
void CGameDialog::FailStart(const std::string& text) {
    m_startFailed = true;
    platform::ShowMessageBox(text, StartFailureTitle);
    done(QDialog::Rejected);
}

void CGameDialog::OnPlayerLost() {
    // As the close prompt's OK, without the relaunch: a new client would meet the same fault.
    ShowMessage(PlayerLostText);
    // PlayerLost is connected only after m_flash is set, so the player exists here.
    m_flash->Stop();
    EndDialog();
}

void CGameDialog::OnFlashCall(const QString& request) {
    // values[0] holds the command; an empty parse is ignored.
    const std::vector<std::string> values = ParseFlashCall(request.toStdWString());
    if (values.empty()) {
        return;
    }
    hoplib::Log(hoplib::LogLevelProgress, L"movie command %d with %d values",
                ReadCommandNumber(values[0]), static_cast<int>(values.size()));
    DispatchClientCommand(*this, static_cast<int>(values.size()), values);
}

void CGameDialog::ApplyInput(const InputDecision& decision) {
    switch (decision.action) {
        case InputDecision::ToggleFullScreen:
            ToggleFullScreen();
            break;
        case InputDecision::SendMovieEvent:
            CallMovie(*this, decision.movieEvent, "%s", decision.movieValues.c_str());
            break;
        case InputDecision::RestoreNormal:
            RestoreNormal();
            break;
        case InputDecision::MaximizeToWorkArea:
            MaximizeToWorkArea();
            break;
        case InputDecision::None:
            break;
    }
}

// The filter sees the web engine's own objects too; that library is built without run-time type
// information, which the undefined-behaviour sanitizer's type check would take for a bad object
// (hence no qobject_cast, whose own code carries the check).
__attribute__((no_sanitize("vptr"))) bool CGameDialog::eventFilter(QObject* watched,
                                                                   QEvent* event) {
    // A key the target leaves passes the filter again on its way to the parents; the filter's
    // decisions are such that a second look changes nothing.
    auto* widget = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
    // Widgets of other windows, such as menus and message boxes, and objects that are not widgets
    // pass untouched. The player and its children report this dialog as their window.
    if (widget == nullptr || widget->window() != this) {
        return QDialog::eventFilter(watched, event);
    }
    const InputEvent input = ToInputEvent(event);
    if (input.kind == InputEvent::Other) {
        return QDialog::eventFilter(watched, event);
    }
    // geometry() is the client rectangle on screen, and the strip is as tall as the top frame
    // piece.
    const InputDecision decision = m_input.Filter(
        input, m_states.Maximized(), m_states.FullScreen(), geometry(), m_pieces.Height(TopPiece));
    ApplyInput(decision);
    // Default and ToTarget both let Qt deliver the event. Enter and Escape that the target leaves
    // then reach keyPressEvent, which swallows them.
    return decision.verdict == InputDecision::Consumed;
}

void CGameDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Black under the frame pieces also covers every pixel, as WA_OpaquePaintEvent requires.
    painter.fillRect(rect(), Qt::black);
    for (const PieceDraw& draw : FramePaintPlan(m_states.Look(), size(), m_pieces)) {
        painter.drawPixmap(draw.target, m_edgeBitmaps[draw.piece]);
    }
    // The title is drawn only after set-up and only in looks that PaintsTitle allows.
    if (m_initialized && PaintsTitle(m_states.Look())) {
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(FromColorRef(m_config.Settings().titleColor));
        const QPoint at = TitlePosition(m_config.Settings());
        // The text box runs from the title position to the right edge and is as tall as the top
        // strip.
        painter.drawText(QRect(at, QSize(width() - at.x(), m_pieces.Height(TopPiece))),
                         Qt::AlignLeft | Qt::AlignTop, FromUtf8(m_title.Text()));
    }
}

void CGameDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Full screen too: the window manager may size the window after the switch.
    if (m_initialized) {
        ArrangeChildren();
    }
}

int CGameDialog::HitTest(QPoint global) const {
    return BorderHitTest(global, frameGeometry(), m_pieces, m_states.Look());
}

void CGameDialog::mouseMoveEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    // The cursor shape shows the border zone under the pointer.
    setCursor(CursorForHit(HitTest(global)));
    const bool leftOnly =
        event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier;
    // Dragging works only in the Restored look; maximised and full-screen windows never move.
    const QPoint offset =
        m_drag.OnMouseMove(leftOnly, m_states.Look() == WindowLook::Restored,
                           event->position().toPoint(), m_pieces.Height(TopPiece));
    if (!offset.isNull()) {
        move(pos() + offset);
    }
}

void CGameDialog::mousePressEvent(QMouseEvent* event) {
    // A left press on a border zone hands resizing to the window system. windowHandle is null
    // until the native window exists.
    if (event->button() == Qt::LeftButton && windowHandle() != nullptr) {
        const Qt::Edges edges = ResizeEdgesForHit(HitTest(event->globalPosition().toPoint()));
        if (edges != Qt::Edges()) {
            windowHandle()->startSystemResize(edges);
            return;
        }
    }
    QDialog::mousePressEvent(event);
}

void CGameDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Any state change that leaves the window not minimised, maximised or full screen included,
    // counts as a restore. It clears the flags and stops the taskbar flash.
    if (event->type() == QEvent::WindowStateChange && !isMinimized()) {
        m_minimizedByButton = false;
        m_hiding.OnRestored();
        if (m_flashTimer != 0) {
            killTimer(m_flashTimer);
            m_flashTimer = 0;
            hoplib::Log(hoplib::LogLevelProgress, L"taskbar flash off");
        }
    }
}

void CGameDialog::closeEvent(QCloseEvent* event) {
    // Only EndDialog's path is accepted. Every other close, from the window system or Alt+F4, is
    // ignored and goes through the prompt.
    if (m_ending) {
        event->accept();
        return;
    }
    event->ignore();
    ConfirmClose(true);
}

void CGameDialog::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape belong to the movie; they never end the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape) {
        // Accepted here so that QDialog's own handling never accepts or rejects the dialog on
        // these keys.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CGameDialog::timerEvent(QTimerEvent* event) {
    // Alerts again every TaskbarFlashPeriodMs until changeEvent kills the timer; other timers go
    // to the base class.
    if (event->timerId() == m_flashTimer) {
        QApplication::alert(this);
        return;
    }
    QDialog::timerEvent(event);
}

}  // namespace game

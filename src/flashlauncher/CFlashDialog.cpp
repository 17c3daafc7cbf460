/*
 * Runs the launcher movie in a frameless full-screen dialog whose see-through shape follows what
 * the movie paints. OnInitDialog creates the player, loads the movie and starts with nothing
 * shown. Once the movie starts, a timer keeps grabbing the window and masking out pure-white
 * pixels, and it slows down while the picture stays still. An application-wide event filter picks
 * out mouse events for this window and its children: it swallows right-button and context-menu
 * events and moves made with the left button down, and it speeds the timer up again. The movie's
 * calls and commands arrive queued; they end the dialog, minimise it, open links or hand over to
 * the translucent launcher.
 */
#include "flashlauncher/CFlashDialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "flashlauncher/ColorKeyRegion.h"
#include "flashlauncher/FlashLauncherCalls.h"
#include "platform/MessageBox.h"
#include "platform/UrlOpener.h"
#include "player/CShockwaveFlash.h"
#include "player/MovieLoading.h"
#include "player/PlayerFolder.h"
#include "support/Log.h"

namespace launcher {

namespace {

// A shape that shows nothing: an empty region would mean "no shape at all" to the window system.
const QRegion NothingShown(-1, -1, 1, 1);

constexpr char StartFailureTitle[] = "启动失败";

// The event types the filter looks at; the context-menu request is here so that it can be
// swallowed along with the right button.
bool IsMouseEvent(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
    }
}

}  // namespace

CFlashDialog::CFlashDialog(const settings::LauncherConfig& config,
                           std::function<int()> showTranslucentLauncher, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      m_config(config),
      m_showTranslucentLauncher(std::move(showTranslucentLauncher)),
      m_flash(std::make_unique<game::CShockwaveFlash>()) {
    // Starts at the fast rate; RefreshColorKey and eventFilter move it between this rate and the
    // idle rate.
    m_colorKeyTimer.setInterval(ColorKeyRefreshMs);
    connect(&m_colorKeyTimer, &QTimer::timeout, this, &CFlashDialog::RefreshColorKey);
    // Installed on the whole application so that mouse events sent to the player's child widgets
    // pass through eventFilter; the destructor removes it.
    qApp->installEventFilter(this);
}

CFlashDialog::~CFlashDialog() {
    qApp->removeEventFilter(this);
}

int CFlashDialog::DoModal() {
    // A failed start never shows the window: the caller gets Rejected, which differs from both
    // IdOk and IdCancel.
    if (!OnInitDialog()) {
        return QDialog::Rejected;
    }
    hoplib::Log(hoplib::LogLevelProgress, L"Flash launcher shown");
    // exec shows the dialog and blocks until done() is called from OnOK or OnCancel.
    const int result = exec();
    hoplib::Log(hoplib::LogLevelProgress, L"Flash launcher ended with %d", result);
    return result;
}

bool CFlashDialog::OnInitDialog() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the window falls back to 1024 by 768 at the origin.
    const QRect screenRect = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    setGeometry(screenRect);
    if (!m_flash) {
        return true;
    }
    const QString title = QString::fromStdString(m_config.Settings().title);
    setWindowTitle(title);
    // The player fills the dialog: its rectangle has the screen's size, placed at the dialog's own
    // origin.
    if (m_flash->Create(title, QRect(QPoint(0, 0), screenRect.size()), this, FlashControlId)) {
        // The calls may run a nested modal window; they must not run inside the page's delivery.
        connect(m_flash.get(), &game::CShockwaveFlash::FlashCall, this, &CFlashDialog::OnFlashCall,
                Qt::QueuedConnection);
        connect(m_flash.get(), &game::CShockwaveFlash::FSCommand, this, &CFlashDialog::OnFSCommand,
                Qt::QueuedConnection);
        // The first refresh runs at once, so the artwork appears without waiting one interval.
        connect(m_flash.get(), &game::CShockwaveFlash::MovieStarted, this, [this] {
            RefreshColorKey();
            m_colorKeyTimer.start();
        });
        // Until the movie paints, the player page shows nothing of its own.
        m_shownRegion = NothingShown;
        setMask(m_shownRegion);
        if (auto* view = m_flash->findChild<QWebEngineView*>()) {
            // The page around the movie is white as well, so it is see-through too.
            connect(view->page(), &QWebEnginePage::loadFinished, view, [view] {
                view->page()->runJavaScript(
                    "document.documentElement.style.background = '#fff';"
                    "document.body.style.background = '#fff';");
            });
        }
        // After loading, the player is sized to the dialog's whole rectangle.
        game::LoadPackageMovie(m_flash.get(), MovieEntry, m_config);
        m_flash->setGeometry(rect());
    } else {
        hoplib::Log(hoplib::LogLevelError, L"Flash launcher: no Flash player");
        // Without a player, the user is told, and DoModal returns Rejected without running the
        // dialog.
        platform::ShowMessageBox(game::MissingPlayerText(), StartFailureTitle);
        return false;
    }
    return true;
}

void CFlashDialog::RefreshColorKey() {
    // A hidden or minimised window is not read back; the mask stays as it was.
    if (!isVisible() || isMinimized()) {
        return;
    }
    QRegion region = RegionWithoutKeyColor(grab().toImage(), ColorKey);
    // An all-white picture gives an empty region, which setMask would take as no mask and so show
    // the whole window; NothingShown keeps the window invisible instead.
    if (region.isEmpty()) {
        region = NothingShown;
    }
    // A changed shape resets the count and returns to the fast rate. Otherwise the counter grows,
    // and at the fifth unchanged refresh in a row (one second at 200 ms) the interval becomes 1000
    // ms. The counter keeps growing past five, so the switch happens only once, and eventFilter
    // treats any count of five or more as idle.
    if (region != m_shownRegion) {
        m_shownRegion = region;
        setMask(region);
        m_unchangedRefreshes = 0;
        m_colorKeyTimer.setInterval(ColorKeyRefreshMs);
    } else if (++m_unchangedRefreshes == ColorKeyIdleAfter) {
        m_colorKeyTimer.setInterval(ColorKeyIdleRefreshMs);
    }
}

void CFlashDialog::OnFlashCall(const QString& request) {
    const QString name = FlashCallName(request);
    hoplib::Log(hoplib::LogLevelProgress, L"Flash launcher call \"%ls\"",
                name.toStdWString().c_str());
    const std::vector<settings::LinkItem>& links = m_config.Settings().links;
    // The parser gets the link count, so an OpenLink index is always within links.
    const FlashLauncherCall call = ParseFlashLauncherCall(name, links.size());
    switch (call.action) {
        case FlashLauncherAction::OpenLink:
            platform::OpenUrl(links[call.linkIndex].url);
            break;
        case FlashLauncherAction::Quit:
            // Quit closes the owner too and ends with IdOk.
            OnOK();
            break;
        case FlashLauncherAction::Minimise:
            OnMinimize();
            break;
        case FlashLauncherAction::End:
            // End stops the movie and ends the dialog, then runs the translucent launcher modally
            // inside this slot, so this dialog's exec returns only after that launcher ends.
            if (m_flash) {
                m_flash->Stop();
            }
            OnOK();
            if (m_showTranslucentLauncher) {
                m_showTranslucentLauncher();
            }
            break;
        case FlashLauncherAction::None:
            break;
    }
}

void CFlashDialog::OnFSCommand(const QString& command, const QString&) {
    hoplib::Log(hoplib::LogLevelProgress, L"Flash launcher command \"%ls\"",
                command.toStdWString().c_str());
    // Unlike the Quit call, a quit command ends with IdCancel and leaves the owner open.
    if (IsFlashQuitCommand(command)) {
        OnCancel();
    }
}

void CFlashDialog::OnOK() {
    // The owner closes before done() ends the dialog's own loop.
    if (QWidget* owner = parentWidget()) {
        owner->close();
    }
    done(IdOk);
}

void CFlashDialog::OnCancel() {
    done(IdCancel);
}

void CFlashDialog::OnMinimize() {
    showMinimized();
    hoplib::Log(hoplib::LogLevelProgress, L"Flash launcher minimised");
}

bool CFlashDialog::IsOwnWidget(QObject* object) const {
    // This is checked before the cast because the filtered objects include non-widgets.
    if (!object->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(object);
    // isAncestorOf covers every descendant, including the player's nested widgets.
    return widget == this || isAncestorOf(widget);
}

bool CFlashDialog::FilterMouse(QEvent& event) {
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            const auto& mouse = static_cast<QMouseEvent&>(event);
            // Every right-button press, double click and release is consumed.
            if (mouse.button() == Qt::RightButton) {
                return true;
            }
            if (mouse.button() == Qt::LeftButton) {
                // A double click counts as pressed too; only a release clears the flag.
                m_leftButtonDown = event.type() != QEvent::MouseButtonRelease;
            }
            return false;
        }
        case QEvent::MouseMove:
            // Moves are consumed while the left button is held and passed on otherwise.
            return m_leftButtonDown;
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
    }
}

bool CFlashDialog::eventFilter(QObject* watched, QEvent* event) {
    // The type first: the web engine's own objects (built without run-time type information) get
    // events too, and only mouse events concern the launcher.
    if (!IsMouseEvent(event->type()) || !IsOwnWidget(watched)) {
        return false;
    }
    // Any mouse event on the window, even one that is then passed through, brings the timer back
    // from the idle rate. The counter restarts, so five more unchanged refreshes are needed before
    // it slows down again.
    if (m_unchangedRefreshes >= ColorKeyIdleAfter) {
        // The movie may answer the mouse: follow it closely again.
        m_unchangedRefreshes = 0;
        m_colorKeyTimer.setInterval(ColorKeyRefreshMs);
    }
    return FilterMouse(*event);
}

void CFlashDialog::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc reach the movie but never end the launcher.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    // Other keys keep the dialog's default handling.
    QDialog::keyPressEvent(event);
}

}  // namespace launcher

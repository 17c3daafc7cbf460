/*
 * Builds and runs the launcher's working surface. OnInitDialog plans one control per link and
 * makes skinned buttons and web panes for them, and all panes share one web profile. The first
 * pane's signals drive what follows: its first finished page reveals every pane and ends the
 * painted loading text, and a navigation that carries the game marker hands the start address to
 * the host, closes the launcher and starts the game. The tray methods work with the host's
 * StartHidden flag and CLauncherTranslucentDlg::setVisible, and ReleaseResources frees the
 * controls, then the profile, then the icon.
 */
#include "launcher/CLauncherStandardDlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QWebEngineProfile>

#include "browser/CWebBrowserEx.h"
#include "browser/PackageProfile.h"
#include "dialog/CTranslucentDialog.h"
#include "launcher/ILauncherHost.h"
#include "launcher/LauncherKeys.h"
#include "platform/ExecutablePath.h"
#include "skin/CxSkinButton.h"

namespace launcher {

namespace {

// Passes the byte length explicitly, so the text need not end at a terminating zero.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CLauncherStandardDlg::CLauncherStandardDlg(ILauncherHost& host, QWidget* parent)
    : CStandardDialog(LauncherKeyColor, parent),
      m_ask([this](const std::string& text, const std::string& title, unsigned flags) {
          return platform::ShowMessageBox(text, title, flags, this);
      }),
      m_host(host) {}

CLauncherStandardDlg::~CLauncherStandardDlg() {
    ReleaseResources();
}

bool CLauncherStandardDlg::OnInitDialog() {
    CStandardDialog::OnInitDialog();
    m_boldFont = QApplication::font();
    m_boldFont.setPixelSize(LoadingFontPixels);
    m_boldFont.setBold(true);
    // Reset here so the first DocumentComplete after this initialisation is the one that reveals
    // the pages.
    m_docCompleteCount = 0;
    // The picture window must already be attached; CLauncherTranslucentDlg::CreateStandardDialog
    // sets it.
    if (m_translucentDlg == nullptr) {
        return false;
    }
    const QString title = FromUtf8(LauncherTitle(m_host.Settings()));
    setWindowTitle(title);
    // Both windows carry the title "title Vversion", so the minimised or listed window reads the
    // same as the surface.
    m_translucentDlg->setWindowTitle(title);

    const std::vector<settings::LinkItem>& links = m_host.Settings().links;
    for (const LinkControl& control : PlanLinkControls(links)) {
        // linkIndex points back into the same list PlanLinkControls was given, so the index is
        // always in range.
        const settings::LinkItem& link = links[control.linkIndex];
        const bool built = control.kind == LinkControlKind::Button ? BuildButton(control, link)
                                                                   : BuildBrowser(control, link);
        if (!built) {
            // The launcher stays up with what was made so far.
            return false;
        }
    }
    return true;
}

bool CLauncherStandardDlg::BuildButton(const LinkControl& control, const settings::LinkItem& link) {
    auto* button = new skin::CxSkinButton;
    QImage normal;
    if (!m_host.LoadPackageImage(control.normalImage, normal)) {
        delete button;
        return false;
    }
    // Only the position comes from the plan; the button takes the normal image's size, whose width
    // and height are 0 in the plan.
    const QRect rect(control.rect.topLeft(), normal.size());
    if (!button->Create(L"", skin::StyleChild | skin::StyleVisible, rect, this,
                        control.controlId)) {
        delete button;
        return false;
    }
    QImage down;
    if (!m_host.LoadPackageImage(control.downImage, down)) {
        delete button;
        return false;
    }
    const QImage none;
    button->SetSkin(normal, down, none, none, none, none, 0, 0, 0);
    button->SetURL(link.url);
    button->SetKind(static_cast<std::uint8_t>(link.type));
    // Only the minimise and close ids get handlers here; two buttons of one type share an id, so
    // both would get the same handler.
    if (control.controlId == MinimiseCommandId) {
        connect(button, &QAbstractButton::clicked, this, &CLauncherStandardDlg::OnMinimize);
    } else if (control.controlId == CloseCommandId) {
        connect(button, &QAbstractButton::clicked, this, &CLauncherStandardDlg::OnCloseLauncher);
    }
    m_buttons.push_back(button);
    return true;
}

bool CLauncherStandardDlg::BuildBrowser(const LinkControl& control,
                                        const settings::LinkItem& link) {
    if (!m_profile) {
        // Made once, on the first pane, and shared by every later pane.
        m_profile = browser::MakePackageProfile(m_host.Settings().spid);
    }
    auto* pane = new browser::CWebBrowserEx(m_profile.get());
    // Kept before Create so that a pane whose creation fails is still deleted by ReleaseResources.
    m_browsers.push_back(pane);
    if (!pane->Create(L"", browser::BrowserStyleChild, control.rect, this, control.controlId)) {
        return false;
    }
    pane->SetScriptDialogs([this](browser::ScriptDialog kind, const QString& text) {
        return ShowScriptDialog(kind, text);
    });
    // Only the first pane (id 150) reports page loads and navigations; the signals of later panes
    // are not connected.
    if (control.controlId == FirstBrowserId) {
        connect(pane, &browser::CWebBrowser::DocumentComplete, this,
                &CLauncherStandardDlg::OnDocumentComplete);
        // The hand-over runs the update and game windows modally: it starts once the engine has
        // finished asking about the navigation, not inside that question.
        connect(
            pane, &browser::CWebBrowser::BeforeNavigate2, this,
            [this](browser::CWebBrowser*, const QString& url, bool) { OnBeforeNavigate2(url); },
            Qt::QueuedConnection);
    }
    // The blank page comes first; StartUrlFromNavigation ignores that address, so this navigation
    // never triggers the hand-over.
    pane->Navigate(EmptyPageAddress);
    pane->AttachUIController(0);
    pane->SetSilent(true);
    pane->Navigate(link.url);
    return true;
}

void CLauncherStandardDlg::OnDocumentComplete() {
    // Counts every completion of the first pane but acts only on the first, so later reloads
    // change nothing.
    if (++m_docCompleteCount != 1) {
        return;
    }
    // From now on OnPaint draws nothing, and the repaint below clears the loading text.
    m_pagesLoaded = true;
    for (browser::CWebBrowserEx* pane : m_browsers) {
        pane->show();
    }
    update();
}

void CLauncherStandardDlg::OnBeforeNavigate2(const QString& url) {
    // The launcher hands over once; later navigations of its closed page change nothing.
    if (m_handedOver) {
        return;
    }
    const std::optional<std::string> startUrl =
        StartUrlFromNavigation(url.toStdString(), m_host.Settings().gameheader);
    if (!startUrl) {
        return;
    }
    // Set before the calls below, so a navigation queued while the update and game windows run
    // modally returns at once.
    m_handedOver = true;
    // The address must reach the host before StartGame, which uses it.
    m_host.SetStartUrl(*startUrl);
    OnOK();
    m_host.StartGame();
}

bool CLauncherStandardDlg::ShowScriptDialog(browser::ScriptDialog kind, const QString& text) {
    // Confirm gets OK and Cancel; every other kind gets OK alone.
    const unsigned flags = kind == browser::ScriptDialog::Confirm ? platform::MessageBoxOkCancel
                                                                  : platform::MessageBoxOk;
    // True only for an Ok answer, so a cancelled or closed box counts as declining.
    return m_ask(text.toStdString(), LauncherTitle(m_host.Settings()), flags) ==
           platform::MessageBoxAnswer::Ok;
}

void CLauncherStandardDlg::OnPaint(QPainter& painter) {
    if (m_pagesLoaded) {
        return;
    }
    const settings::LauncherSettings& settings = m_host.Settings();
    // An empty loading text draws nothing at all.
    const QString text = FromUtf8(settings.logintexts);
    if (text.isEmpty()) {
        return;
    }
    painter.setFont(m_boldFont);
    const QFontMetrics metrics(m_boldFont);
    // The black box is exactly as wide and tall as the text in the bold font, placed at
    // loginTextX, loginTextY.
    const QRect box(QPoint(settings.loginTextX, settings.loginTextY),
                    QSize(metrics.horizontalAdvance(text), metrics.height()));
    painter.fillRect(box, Qt::black);
    painter.setPen(skin::ToQColor(LoadingTextColor));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void CLauncherStandardDlg::OnMinimize() {
    if (m_translucentDlg != nullptr) {
        m_translucentDlg->showMinimized();
    }
}

void CLauncherStandardDlg::OnCloseLauncher() {
    const settings::LauncherSettings& settings = m_host.Settings();
    // The caption is initname when set, else the executable's file name without folder and
    // extension.
    const std::string caption = CloseCaption(settings.initname, platform::ExecutablePath());
    // The launcher closes only on an Ok answer.
    if (m_ask(settings.closeMsg, caption, CloseQuestionFlags) == platform::MessageBoxAnswer::Ok) {
        OnOK();
    }
}

void CLauncherStandardDlg::RefreshPages() {
    for (const settings::LinkItem& link : m_host.Settings().links) {
        if (link.type != LinkTypeBrowser) {
            continue;
        }
        for (browser::CWebBrowserEx* pane : m_browsers) {
            pane->Navigate(link.url);
        }
    }
}

void CLauncherStandardDlg::GoToTray() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // StartHidden is cleared first, because showMinimized calls the picture window's
        // setVisible, which would send a still-hidden launcher back here.
        m_host.SetStartHidden(false);
        if (m_translucentDlg != nullptr) {
            m_translucentDlg->showMinimized();
        }
        return;
    }
    const settings::LauncherSettings& settings = m_host.Settings();
    // The icon and its menu are made once and reused until RestoreFromTray or ReleaseResources
    // drops them.
    if (m_trayIcon == nullptr) {
        m_trayIcon = new QSystemTrayIcon(this);
        auto* menu = new QMenu(this);
        connect(menu->addAction(FromUtf8(settings.notifyCloseTitle)), &QAction::triggered, this,
                &CLauncherStandardDlg::OnCancel);
        m_trayIcon->setContextMenu(menu);
        connect(
            m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A click or a double click restores the launcher; other activations, such as the
                // context menu, do not.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    RestoreFromTray();
                }
            });
    }
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull() && m_translucentDlg != nullptr) {
        // Without an application icon, the picture window's rendered frame becomes the icon.
        icon = QIcon(QPixmap::fromImage(m_translucentDlg->RenderedFrame()));
    }
    m_trayIcon->setIcon(icon);
    m_trayIcon->setToolTip(FromUtf8(settings.notityTitle));
    m_trayIcon->show();
}

void CLauncherStandardDlg::RestoreFromTray() {
    // Cleared before show(), otherwise CLauncherTranslucentDlg::setVisible would turn the show
    // back into GoToTray.
    m_host.SetStartHidden(false);
    if (m_translucentDlg != nullptr) {
        m_translucentDlg->show();
    }
    if (m_trayIcon != nullptr) {
        m_trayIcon->hide();
        // Deletion is deferred until control returns to the event loop, since this can run inside
        // the icon's own activated signal.
        m_trayIcon->contextMenu()->deleteLater();
        m_trayIcon->deleteLater();
        // InTray reports false from here on.
        m_trayIcon = nullptr;
    }
}

bool CLauncherStandardDlg::PreTranslateMessage(QKeyEvent& event) {
    switch (StandardDialogKeyAction(VirtualKeyOf(event))) {
        case KeyAction::Refresh:
            // F5 reloads the pages and is consumed.
            RefreshPages();
            return true;
        case KeyAction::Swallow:
            return true;
        case KeyAction::NoDialogKeys:
        case KeyAction::Default:
            // Enter and Esc still reach their target; keyPressEvent below keeps them from acting
            // on the dialog.
            return false;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

void CLauncherStandardDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc neither press a default button nor close the launcher.
    if (IsDialogKey(*event)) {
        event->accept();
        return;
    }
    CStandardDialog::keyPressEvent(event);
}

void CLauncherStandardDlg::ReleaseResources() {
    // Clearing the lists and nulling the icon keeps a second call, such as the destructor's after
    // an earlier one, from deleting anything twice.
    for (skin::CxSkinButton* button : m_buttons) {
        delete button;
    }
    m_buttons.clear();
    for (browser::CWebBrowserEx* pane : m_browsers) {
        delete pane;
    }
    m_browsers.clear();
    // Only once no page uses it any more.
    m_profile.reset();
    if (m_trayIcon != nullptr) {
        m_trayIcon->hide();
        delete m_trayIcon->contextMenu();
        delete m_trayIcon;
        m_trayIcon = nullptr;
    }
}

}  // namespace launcher

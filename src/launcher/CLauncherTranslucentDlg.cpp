/*
 * Runs the launcher's picture window, which makes the CLauncherStandardDlg companion and links
 * itself to it. When the host says to start hidden, setVisible builds everything but only puts the
 * icon in the tray, and closeEvent ends the modal run of a window that was never shown. An
 * application-wide key filter sends key presses aimed at the companion or its pages to the
 * companion's rules, and those aimed at this window to its own rules, before their targets see
 * them.
 */
#include "launcher/CLauncherTranslucentDlg.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "launcher/CLauncherStandardDlg.h"
#include "launcher/ILauncherHost.h"
#include "launcher/LauncherKeys.h"
#include "launcherrules/LauncherRules.h"

namespace launcher {

CLauncherTranslucentDlg::CLauncherTranslucentDlg(ILauncherHost& host, const QImage& background,
                                                 QWidget* parent)
    : CTranslucentDialog(background, parent),
      m_host(host),
      m_keyFilter([this](QWidget& target, QKeyEvent& event) { return FilterKey(target, event); }) {}

CLauncherTranslucentDlg::~CLauncherTranslucentDlg() = default;

CLauncherStandardDlg* CLauncherTranslucentDlg::Launcher() const {
    // The standard dialog is always the one CreateStandardDialog made, so this cast holds.
    return static_cast<CLauncherStandardDlg*>(StandardDialog());
}

CStandardDialog* CLauncherTranslucentDlg::CreateStandardDialog() {
    auto* companion = new CLauncherStandardDlg(m_host, this);
    // The companion needs this link before its OnInitDialog, which fails without it.
    companion->m_translucentDlg = this;
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    return companion;
}

void CLauncherTranslucentDlg::setVisible(bool visible) {
    if (visible && m_host.StartHidden()) {
        // The companion must exist before GoToTray can be called on it; the picture window itself
        // is never shown.
        EnsureCreated();
        if (CLauncherStandardDlg* launcher = Launcher()) {
            launcher->GoToTray();
        }
        return;
    }
    CTranslucentDialog::setVisible(visible);
}

void CLauncherTranslucentDlg::closeEvent(QCloseEvent* event) {
    CTranslucentDialog::closeEvent(event);
    // Closed from the notification area before it was ever shown: nothing hides, so the modal
    // run is ended here.
    if (event->isAccepted() && isHidden()) {
        setResult(QDialog::Rejected);
        QDialog::setVisible(false);
    }
}

bool CLauncherTranslucentDlg::PreTranslateMessage(QKeyEvent& event) {
    switch (TranslucentDialogKeyAction(VirtualKeyOf(event), CtrlOrShiftDown(event))) {
        case KeyAction::Swallow:
        // TranslucentDialogKeyAction never returns Refresh, so this case only covers the
        // enumerator.
        case KeyAction::Refresh:
            return true;
        case KeyAction::NoDialogKeys:
        case KeyAction::Default:
            return false;
    }
    return false;
}

bool CLauncherTranslucentDlg::FilterKey(QWidget& target, QKeyEvent& event) {
    CLauncherStandardDlg* launcher = Launcher();
    // Keys for the companion or any widget inside it, the web pages included, follow the
    // companion's rules.
    if (launcher != nullptr && (&target == launcher || launcher->isAncestorOf(&target))) {
        return launcher->PreTranslateMessage(event);
    }
    // Only keys aimed at this window itself use its own rules; keys for any other widget pass
    // through untouched.
    return &target == this && PreTranslateMessage(event);
}

void CLauncherTranslucentDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc never accept or cancel the launcher.
    if (IsDialogKey(*event)) {
        event->accept();
        return;
    }
    CTranslucentDialog::keyPressEvent(event);
}

}  // namespace launcher

#pragma once

#include <QImage>

#include "dialog/CTranslucentDialog.h"
#include "launcher/LauncherKeys.h"

class QKeyEvent;

namespace launcher {

class CLauncherStandardDlg;
class ILauncherHost;

// The launcher's picture window; its companion CLauncherStandardDlg does the work. Started hidden
// (host's StartHidden), it creates everything but shows only the notification-area icon.
class CLauncherTranslucentDlg : public CTranslucentDialog {
    Q_OBJECT

public:
    CLauncherTranslucentDlg(ILauncherHost& host, const QImage& background, QWidget* parent);
    ~CLauncherTranslucentDlg() override;

    CLauncherStandardDlg* Launcher() const;

    // Keys aimed at this window itself, before it handles them; true when consumed.
    bool PreTranslateMessage(QKeyEvent& event);

    void setVisible(bool visible) override;

protected:
    CStandardDialog* CreateStandardDialog() override;
    void OnInitChildren() override {}

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool FilterKey(QWidget& target, QKeyEvent& event);

    ILauncherHost& m_host;
    // Keys reach the page inside the launcher first; the launcher's rules must see them before.
    KeyPressFilter m_keyFilter;
};

}  // namespace launcher

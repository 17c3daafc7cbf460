#pragma once

#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog/CStandardDialog.h"
#include "launcherrules/LauncherRules.h"
#include "platform/MessageBox.h"

class QKeyEvent;
class QSystemTrayIcon;
class QWebEngineProfile;

namespace browser {
class CWebBrowser;
class CWebBrowserEx;
enum class ScriptDialog;
}  // namespace browser

namespace skin {
class CxSkinButton;
}

namespace launcher {

class ILauncherHost;

// The launcher's working surface over its picture: link buttons, minimise and close buttons and
// the operator's web pages, a loading text until the first page has loaded, the notification-area
// icon when started hidden, and the hand-over to the game when a page navigates to an address
// that carries the game marker.
class CLauncherStandardDlg : public CStandardDialog {
    Q_OBJECT

public:
    static constexpr skin::ColorRef LauncherKeyColor = 0x00FF00;
    static constexpr skin::ColorRef LoadingTextColor = 0x777777;
    // OK and Cancel, Cancel the default, modal: the close question.
    static constexpr unsigned CloseQuestionFlags = 0x3101;
    static constexpr int LoadingFontPixels = 48;

    using AskFn = std::function<platform::MessageBoxAnswer(
        const std::string& text, const std::string& title, unsigned flags)>;

    CLauncherStandardDlg(ILauncherHost& host, QWidget* parent);
    ~CLauncherStandardDlg() override;

    void ReleaseResources() override;

    void OnMinimize();
    void OnCloseLauncher();
    void RefreshPages();
    // Shows the notification-area icon and hides the launcher; where the desktop has no
    // notification area the launcher is minimised instead, so the player can still reach it.
    void GoToTray();
    void RestoreFromTray();

    // Keys aimed at this surface or its controls, before they reach them; true when consumed.
    bool PreTranslateMessage(QKeyEvent& event);

    // How the close question and the page's alert and confirm are asked; the platform's message
    // box over this dialog unless replaced.
    AskFn m_ask;

    const std::vector<skin::CxSkinButton*>& Buttons() const { return m_buttons; }
    const std::vector<browser::CWebBrowserEx*>& Browsers() const { return m_browsers; }
    bool PagesLoaded() const { return m_pagesLoaded; }
    bool InTray() const { return m_trayIcon != nullptr; }

protected:
    bool OnInitDialog() override;
    void OnPaint(QPainter& painter) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool BuildButton(const LinkControl& control, const settings::LinkItem& link);
    bool BuildBrowser(const LinkControl& control, const settings::LinkItem& link);
    void OnDocumentComplete();
    void OnBeforeNavigate2(const QString& url);
    bool ShowScriptDialog(browser::ScriptDialog kind, const QString& text);

    ILauncherHost& m_host;
    std::vector<skin::CxSkinButton*> m_buttons;
    // The package's web profile, shared by the pages and released after them.
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::vector<browser::CWebBrowserEx*> m_browsers;
    int m_docCompleteCount = 0;
    bool m_pagesLoaded = false;
    QFont m_boldFont;
    QSystemTrayIcon* m_trayIcon = nullptr;
    bool m_handedOver = false;
};

}  // namespace launcher

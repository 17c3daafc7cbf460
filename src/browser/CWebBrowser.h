#pragma once

#include <QWebEngineView>
#include <cstdint>
#include <string>

#include "browser/BrowserPage.h"

class QWebEngineProfile;

namespace browser {

// Window style bits that Create understands, with the values callers have always passed.
using BrowserStyle = std::uint32_t;
constexpr BrowserStyle BrowserStyleChild = 0x40000000;
constexpr BrowserStyle BrowserStyleVisible = 0x10000000;

// A web page inside one of the program's windows. The owner learns of navigations through
// BeforeNavigate2 (every navigation of the page and its frames, before it starts, with the
// address decoded) and of loaded pages through DocumentComplete.
class CWebBrowser : public QWebEngineView {
    Q_OBJECT

public:
    // The page keeps its data in the profile, which must outlive the browser; without one it
    // uses the engine's default profile, which keeps nothing beyond the run.
    explicit CWebBrowser(QWebEngineProfile* profile = nullptr);

    // Makes the browser a child of the parent at the rectangle; shown only with
    // BrowserStyleVisible. False without a parent.
    bool Create(const std::wstring& windowName, BrowserStyle style, const QRect& rect,
                QWidget* parent, int controlId);
    bool Created() const { return m_created; }
    int ControlId() const { return m_controlId; }

    // Starts loading the address (UTF-8).
    void Navigate(const std::string& address);
    // Silent: no script dialogs of the engine's own and no console output.
    void SetSilent(bool silent);
    // How the page's alert and confirm reach the user.
    void SetScriptDialogs(ScriptDialogFn show);
    bool Silent() const;

    BrowserPage* Page() const { return m_page; }

signals:
    void BeforeNavigate2(CWebBrowser* browser, const QString& url, bool isMainFrame);
    void DocumentComplete(CWebBrowser* browser, const QString& url);

private:
    BrowserPage* m_page;
    bool m_created = false;
    int m_controlId = 0;
};

}  // namespace browser

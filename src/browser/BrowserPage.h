#pragma once

#include <QUrl>
#include <QWebEnginePage>
#include <functional>

class QWebEngineCertificateError;
class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;

namespace browser {

enum class ScriptDialog { Alert, Confirm };
// Shows a page's alert or confirm text; true when the player agreed.
using ScriptDialogFn = std::function<bool(ScriptDialog kind, const QString& text)>;

// The page behind an embedded browser. It reports every navigation it is asked to make, frames
// included, and behaves like a page of the user's browser: new windows and downloads go to the
// user's browser (http and https only), a page that does not load is replaced by a small error
// page with a retry button, certificate errors are refused, and a page whose process died is
// loaded again once. In silent mode script chatter stays away from the user; alert and confirm
// reach the user only through the owner's dialogs.
class BrowserPage : public QWebEnginePage {
    Q_OBJECT

public:
    // A null profile means the engine's default one.
    BrowserPage(QWebEngineProfile* profile, QObject* parent);

    void SetSilent(bool silent);
    bool Silent() const { return m_silent; }
    void SetScriptDialogs(ScriptDialogFn show) { m_scriptDialogs = std::move(show); }

signals:
    // Raised before the navigation starts; it always proceeds. The error page's own loading is
    // not reported.
    void NavigationRequested(const QUrl& url, bool isMainFrame);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override;

private:
    void OnLoadingChanged(const QWebEngineLoadingInfo& loading);
    void OnCertificateError(const QWebEngineCertificateError& error);
    void OnNewWindow(QWebEngineNewWindowRequest& request);
    void OnDownload(QWebEngineDownloadRequest* download);
    void OnProcessEnded(RenderProcessTerminationStatus status, int exitCode);
    void ShowLoadError(const QUrl& address, const QString& reason);

    bool m_silent = false;
    ScriptDialogFn m_scriptDialogs;
    // The next data: navigation is the error page being shown.
    bool m_errorPagePending = false;
    // Set by a reload after the page's process died; cleared once a page has loaded.
    bool m_reloadedAfterProcessEnd = false;
};

}  // namespace browser

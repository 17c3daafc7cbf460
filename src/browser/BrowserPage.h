#pragma once

#include <QWebEnginePage>

namespace browser {

// The page behind an embedded browser: reports every navigation it is asked to make, frames
// included, and in silent mode keeps script dialogs and console chatter away from the user.
class BrowserPage : public QWebEnginePage {
    Q_OBJECT

public:
    explicit BrowserPage(QObject* parent);

    void SetSilent(bool silent);
    bool Silent() const { return m_silent; }

signals:
    // Raised before the navigation starts; it always proceeds.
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
    bool m_silent = false;
};

}  // namespace browser

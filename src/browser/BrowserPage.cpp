#include "browser/BrowserPage.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace browser {

BrowserPage::BrowserPage(QObject* parent) : QWebEnginePage(parent) {}

void BrowserPage::SetSilent(bool silent) {
    m_silent = silent;
    // A failed load leaves the pane empty instead of showing the engine's error page.
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, !silent);
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    emit NavigationRequested(url, isMainFrame);
    return true;
}

void BrowserPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
    if (!m_silent) {
        QWebEnginePage::javaScriptAlert(securityOrigin, msg);
    }
}

bool BrowserPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
    return !m_silent && QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
}

bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                                   const QString& defaultValue, QString* result) {
    return !m_silent && QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                           const QString& message, int lineNumber,
                                           const QString& sourceID) {
    if (!m_silent) {
        QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
    }
}

}  // namespace browser

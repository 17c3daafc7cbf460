/*
 * A QWebEnginePage for the launcher page that handles failures itself instead of leaving them to
 * the engine. Failed loads and repeated page-process crashes show a generated error page, bad
 * certificates are refused, new windows and downloads go to OpenOutside, and script dialogs go to
 * an optional handler or are suppressed when silent. m_errorPagePending lets the one data:
 * navigation of the error page through without signalling it, and m_reloadedAfterProcessEnd allows
 * a single automatic reload after a crash until a load succeeds.
 */
#include "browser/BrowserPage.h"

#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "browser/LoadErrorPage.h"
#include "browser/OutsideOpening.h"
#include "support/Log.h"

namespace browser {

namespace {

QWebEngineProfile* OrDefault(QWebEngineProfile* profile) {
    return profile != nullptr ? profile : QWebEngineProfile::defaultProfile();
}

std::string Encoded(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace

BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(OrDefault(profile), parent) {
    // Failed loads show the page's own error page instead of the engine's.
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(this, &QWebEnginePage::loadingChanged, this, &BrowserPage::OnLoadingChanged);
    connect(this, &QWebEnginePage::certificateError, this, &BrowserPage::OnCertificateError);
    connect(this, &QWebEnginePage::newWindowRequested, this, &BrowserPage::OnNewWindow);
    connect(this, &QWebEnginePage::renderProcessTerminated, this, &BrowserPage::OnProcessEnded);
    // The profile may be shared with other pages, so OnDownload checks that a download belongs to
    // this page.
    connect(this->profile(), &QWebEngineProfile::downloadRequested, this, &BrowserPage::OnDownload);
}

void BrowserPage::SetSilent(bool silent) {
    m_silent = silent;
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    // Only the first main-frame data: navigation after ShowLoadError is swallowed; every other
    // navigation, including later data: ones, is reported through NavigationRequested and allowed.
    if (m_errorPagePending && isMainFrame && url.scheme() == QLatin1String("data")) {
        m_errorPagePending = false;
        return true;
    }
    emit NavigationRequested(url, isMainFrame);
    return true;
}

void BrowserPage::OnLoadingChanged(const QWebEngineLoadingInfo& loading) {
    switch (loading.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            // A successful load allows one automatic reload again after the next process crash.
            m_reloadedAfterProcessEnd = false;
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // A load without an error was cut short by its page process ending, which brings
            // its own reload.
            if (!loading.isErrorPage() &&
                loading.errorDomain() != QWebEngineLoadingInfo::NoErrorDomain) {
                ShowLoadError(loading.url(), LoadFailureReason(loading));
            }
            break;
        default:
            break;
    }
}

void BrowserPage::ShowLoadError(const QUrl& address, const QString& reason) {
    hoplib::Log(hoplib::LogLevelError, L"launcher page: %s did not load: %s",
                Encoded(address).c_str(), reason.toStdString().c_str());
    // Set before setHtml so that the data: navigation it starts is recognised in
    // acceptNavigationRequest.
    m_errorPagePending = true;
    setHtml(LoadErrorPageHtml(address, reason));
}

void BrowserPage::OnCertificateError(const QWebEngineCertificateError& error) {
    // There is no way past a bad certificate: the load fails and shows the error page.
    hoplib::Log(hoplib::LogLevelError, L"launcher page: certificate of %s refused: %s",
                Encoded(error.url()).c_str(), error.description().toStdString().c_str());
    // rejectCertificate needs a non-const object, hence the copy of the const reference.
    QWebEngineCertificateError refused = error;
    refused.rejectCertificate();
}

void BrowserPage::OnNewWindow(QWebEngineNewWindowRequest& request) {
    // Not opened in a page of ours, the request is dropped here once it has gone outside.
    OpenOutside(request.requestedUrl(), L"new window");
}

void BrowserPage::OnDownload(QWebEngineDownloadRequest* download) {
    // Only new requests from this page are handled; downloads already under way or started by
    // other pages are left alone.
    if (download->page() != this ||
        download->state() != QWebEngineDownloadRequest::DownloadRequested) {
        return;
    }
    OpenOutside(download->url(), L"download");
    // The download is cancelled once its address has been handed outside, so the engine saves
    // nothing.
    download->cancel();
}

void BrowserPage::OnProcessEnded(RenderProcessTerminationStatus status, int exitCode) {
    if (status == NormalTerminationStatus) {
        return;
    }
    // Falls back to the current url when no load has been requested.
    const QUrl address = requestedUrl().isEmpty() ? url() : requestedUrl();
    // A second crash before any successful load shows the error page instead of reloading again,
    // so a page that always crashes does not loop.
    if (m_reloadedAfterProcessEnd) {
        ShowLoadError(address, ProcessEndedReason());
        return;
    }
    hoplib::Log(hoplib::LogLevelError,
                L"launcher page: its process ended (status %d, code %d); loading %s again",
                static_cast<int>(status), exitCode, Encoded(address).c_str());
    m_reloadedAfterProcessEnd = true;
    // Only once the engine has finished with the dead process does a new load get a new one.
    QMetaObject::invokeMethod(
        this, [this, address] { load(address); }, Qt::QueuedConnection);
}

// When a handler is set it takes every alert and confirm; without one, silent mode drops them, and
// a dropped confirm answers false.
void BrowserPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
    if (m_scriptDialogs) {
        m_scriptDialogs(ScriptDialog::Alert, msg);
    } else if (!m_silent) {
        QWebEnginePage::javaScriptAlert(securityOrigin, msg);
    }
}

bool BrowserPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
    if (m_scriptDialogs) {
        return m_scriptDialogs(ScriptDialog::Confirm, msg);
    }
    return !m_silent && QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
}

// Prompts never go to the handler; in silent mode they are declined.
bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                                   const QString& defaultValue, QString* result) {
    return !m_silent && QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                           const QString& message, int lineNumber,
                                           const QString& sourceID) {
    // Console messages reach the engine's default handling only when the page is not silent.
    if (!m_silent) {
        QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
    }
}

}  // namespace browser

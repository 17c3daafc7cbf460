#include "browser/CWebBrowser.h"

#include <QUrl>

#include "browser/BrowserPage.h"

namespace browser {

CWebBrowser::CWebBrowser(QWebEngineProfile* profile) : m_page(new BrowserPage(profile, this)) {
    setPage(m_page);
    // Addresses go out decoded, as the page wrote them: percent-encoded UTF-8 and spaces turn back
    // into their characters, while an encoded delimiter such as %26 stays encoded.
    connect(m_page, &BrowserPage::NavigationRequested, this,
            [this](const QUrl& url, bool isMainFrame) {
                emit BeforeNavigate2(this, url.toString(QUrl::PrettyDecoded), isMainFrame);
            });
    // A load that was replaced by another one never completes; one that failed completes with
    // the error page that took its place.
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok) {
            emit DocumentComplete(this, m_page->url().toString(QUrl::PrettyDecoded));
        }
    });
}

bool CWebBrowser::Create(const std::wstring& windowName, BrowserStyle style, const QRect& rect,
                         QWidget* parent, int controlId) {
    if (parent == nullptr) {
        return false;
    }
    setParent(parent);
    setWindowTitle(QString::fromStdWString(windowName));
    setGeometry(rect);
    m_controlId = controlId;
    m_created = true;
    setVisible((style & BrowserStyleVisible) != 0);
    return true;
}

void CWebBrowser::Navigate(const std::string& address) {
    m_page->load(QUrl(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size()))));
}

void CWebBrowser::SetScriptDialogs(ScriptDialogFn show) {
    m_page->SetScriptDialogs(std::move(show));
}

void CWebBrowser::SetSilent(bool silent) {
    m_page->SetSilent(silent);
}

bool CWebBrowser::Silent() const {
    return m_page->Silent();
}

}  // namespace browser

#include "browser/CWebBrowser.h"

#include <QUrl>

#include "browser/BrowserPage.h"

namespace browser {

CWebBrowser::CWebBrowser() : m_page(new BrowserPage(this)) {
    setPage(m_page);
    connect(m_page, &BrowserPage::NavigationRequested, this,
            [this](const QUrl& url, bool isMainFrame) {
                emit BeforeNavigate2(this, url.toString(QUrl::FullyEncoded), isMainFrame);
            });
    // A load that failed or was replaced by another one never completes.
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok) {
            emit DocumentComplete(this, m_page->url().toString(QUrl::FullyEncoded));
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

void CWebBrowser::SetSilent(bool silent) {
    m_page->SetSilent(silent);
}

bool CWebBrowser::Silent() const {
    return m_page->Silent();
}

}  // namespace browser

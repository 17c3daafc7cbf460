/*
 * Keeps a page's look fixed. Connect links the page's loadFinished to ApplyToDocument and applies
 * it once straight away. HostFlags turns the two public switches into the flag bits that
 * ApplyToDocument reads.
 */
#include "browser/CWebUIController.h"

#include <QWebEngineSettings>

#include "browser/BrowserPage.h"
#include "browser/CWebBrowser.h"

namespace browser {

bool CWebUIController::Connect(CWebBrowser* browser) {
    if (browser == nullptr || !browser->Created()) {
        return false;
    }
    // Only one browser is followed at a time: the old completion link is cut so that the earlier
    // page no longer drives this controller.
    if (m_browser != nullptr) {
        disconnect(m_completion);
    }
    m_browser = browser;
    m_completion = connect(browser->Page(), &QWebEnginePage::loadFinished, this,
                           [this](bool) { ApplyToDocument(); });
    ApplyToDocument();
    return true;
}

std::uint32_t CWebUIController::HostFlags() const {
    std::uint32_t flags = 0;
    if (!m_show3DBorder) {
        flags |= HostFlagNo3DBorder;
    }
    if (!m_showScrollBars) {
        flags |= HostFlagScrollNo;
    }
    return flags;
}

void CWebUIController::ApplyToDocument() {
    const std::uint32_t flags = HostFlags();
    // This runs after every finished load, failed ones too, because the lambda ignores the result,
    // so the settings hold for each new document.
    m_browser->setContextMenuPolicy(Qt::NoContextMenu);
    m_browser->Page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars,
                                                (flags & HostFlagScrollNo) == 0);
    // The view draws no frame of its own; a border would have to come from the page.
    m_browser->Page()->setWebChannel(nullptr);
}

}  // namespace browser

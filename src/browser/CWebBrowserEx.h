#pragma once

#include "browser/CWebBrowser.h"
#include "browser/CWebUIController.h"

namespace browser {

// A browser with its look controller built in.
class CWebBrowserEx : public CWebBrowser {
    Q_OBJECT

public:
    explicit CWebBrowserEx(QWebEngineProfile* profile = nullptr) : CWebBrowser(profile) {}

    // Hides the border, and the scroll bars when showScrollBars is 0, for every document loaded
    // from now on; the page never shows a context menu. 1 on success, 0 when the browser was
    // never created.
    int AttachUIController(int showScrollBars);

    const CWebUIController& UIController() const { return m_uiController; }

private:
    CWebUIController m_uiController;
};

}  // namespace browser

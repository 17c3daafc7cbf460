/*
 * Turns on the built-in look controller for a created browser, passing the scroll-bar choice
 * before it connects.
 */
#include "browser/CWebBrowserEx.h"

namespace browser {

int CWebBrowserEx::AttachUIController(int showScrollBars) {
    if (!Created()) {
        return 0;
    }
    m_uiController.m_show3DBorder = false;
    if (showScrollBars == 0) {
        m_uiController.m_showScrollBars = false;
    }
    return m_uiController.Connect(this) ? 1 : 0;
}

}  // namespace browser

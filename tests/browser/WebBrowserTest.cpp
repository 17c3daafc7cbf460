#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "FakePointer.h"
#include "WebTestSupport.h"
#include "browser/BrowserPage.h"
#include "browser/CWebBrowserEx.h"
#include "testing/StaticSiteServer.h"

using browser::CWebBrowser;
using browser::CWebBrowserEx;
using webtest::WaitUntil;

namespace {

struct Navigation {
    QString url;
    bool mainFrame;
};

// A parent window with one browser pane set up the way the launcher sets up its panes.
class BrowserFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "needs an X display in DISPLAY (for example Xvfb)";
        }
        ASSERT_TRUE(server.Running());
        window.resize(420, 320);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QObject::connect(&pane, &CWebBrowser::BeforeNavigate2,
                         [this](CWebBrowser*, const QString& url, bool mainFrame) {
                             navigations.push_back({url, mainFrame});
                         });
        QObject::connect(&pane, &CWebBrowser::DocumentComplete,
                         [this](CWebBrowser*, const QString& url) { completed.push_back(url); });
    }

    void OpenPane(const std::string& path, int showScrollBars) {
        ASSERT_TRUE(pane.Create(L"", browser::BrowserStyleChild | browser::BrowserStyleVisible,
                                QRect(10, 10, 400, 300), &window, 150));
        pane.Navigate("about:blank");
        ASSERT_EQ(pane.AttachUIController(showScrollBars), 1);
        pane.SetSilent(true);
        pane.Navigate(server.Url(path));
        ASSERT_TRUE(WaitUntil([&] { return !completed.empty(); }));
    }

    testsupport::StaticSiteServer server{BROWSER_TEST_SITE};
    QWidget window;
    CWebBrowserEx pane;
    std::vector<Navigation> navigations;
    std::vector<QString> completed;
};

TEST_F(BrowserFixture, ReportsEveryNavigationWithFramesAndCompletesOnceLoaded) {
    OpenPane("/frames.html", 0);
    const QString page = QString::fromStdString(server.Url("/frames.html"));
    const QString frame = QString::fromStdString(server.Url("/tall.html"));
    ASSERT_TRUE(WaitUntil([&] {
        return std::any_of(navigations.begin(), navigations.end(),
                           [&](const Navigation& n) { return n.url == frame; });
    }));
    bool pageSeen = false;
    for (const Navigation& navigation : navigations) {
        if (navigation.url == page) {
            pageSeen = true;
            EXPECT_TRUE(navigation.mainFrame);
        }
        if (navigation.url == frame) {
            EXPECT_FALSE(navigation.mainFrame);
        }
    }
    EXPECT_TRUE(pageSeen);
    // The blank page that came first was replaced before it completed.
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0], page);
    // Silent: the page's alert never reached the user.
    EXPECT_FALSE(webtest::AnyPopupShown());
}

TEST_F(BrowserFixture, PageAndFramesShowNoScrollBarsAndScriptFindsNoHostObject) {
    OpenPane("/frames.html", 0);
    QWebEnginePage& page = *pane.page();
    ASSERT_TRUE(WaitUntil([&] {
        return webtest::RunScript(page, "frames.length > 0 && frames[0].document.readyState")
                   .toString() == "complete";
    }));
    EXPECT_EQ(webtest::ScrollBarWidth(page), 0);
    EXPECT_EQ(webtest::ScrollBarWidth(page, "frames[0]"), 0);
    EXPECT_EQ(webtest::RunScript(page, "typeof qt").toString(), "undefined");
    EXPECT_EQ(pane.UIController().HostFlags(),
              browser::HostFlagNo3DBorder | browser::HostFlagScrollNo);

    // The same page in a pane that keeps its scroll bars does show them: the measure is sound.
    CWebBrowserEx plain;
    ASSERT_TRUE(plain.Create(L"", browser::BrowserStyleChild | browser::BrowserStyleVisible,
                             QRect(10, 10, 400, 300), &window, 151));
    ASSERT_EQ(plain.AttachUIController(1), 1);
    bool plainDone = false;
    QObject::connect(&plain, &CWebBrowser::DocumentComplete, [&] { plainDone = true; });
    plain.Navigate(server.Url("/tall.html"));
    ASSERT_TRUE(WaitUntil([&] { return plainDone; }));
    EXPECT_GT(webtest::ScrollBarWidth(*plain.page()), 0);
    EXPECT_EQ(plain.UIController().HostFlags(), browser::HostFlagNo3DBorder);
}

TEST_F(BrowserFixture, RightClickOpensNoMenu) {
    OpenPane("/tall.html", 0);
    FakePointer pointer;
    if (!pointer.Usable()) {
        GTEST_SKIP() << "the X server offers no XTEST extension";
    }
    QTest::qWait(300);
    // The pointer enters the page before it clicks, as a user's does.
    pointer.MoveTo(window.mapToGlobal(QPoint(window.width() + 40, window.height() + 40)));
    QTest::qWait(100);
    pointer.MoveTo(pane.mapToGlobal(QPoint(90, 90)));
    QTest::qWait(200);
    pointer.RightClickAt(pane.mapToGlobal(QPoint(100, 100)));
    // The page saw the request for a menu; none opened.
    EXPECT_TRUE(WaitUntil(
        [&] { return webtest::RunScript(*pane.page(), "menuRequests").toInt() == 1; }, 5000));
    QTest::qWait(500);
    EXPECT_FALSE(webtest::AnyPopupShown());
}

TEST(WebBrowser, AttachNeedsACreatedBrowser) {
    CWebBrowserEx pane;
    EXPECT_EQ(pane.AttachUIController(0), 0);
    EXPECT_EQ(pane.UIController().HostFlags(), 0u);
    EXPECT_FALSE(pane.Create(L"", browser::BrowserStyleChild, QRect(0, 0, 10, 10), nullptr, 150));
}

}  // namespace

/*
 * Drives CWebBrowserEx panes inside a real window against a local StaticSiteServer. It checks
 * navigation reports with their frame flag, a single completion per load, and the absence of
 * scroll bars, context menus and a host object in page script. It also checks that new windows and
 * downloads reach the user's browser through the URL opener for http addresses. BrowserFixture
 * shows a parent window and records BeforeNavigate2 and DocumentComplete; OpenPane creates the
 * pane, attaches the UI controller and navigates in the launcher's order. Tests that fake pointer
 * input skip when the X server cannot do so. The package profile tests check per-package storage
 * folders and the off-the-record fallback.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "WebTestSupport.h"
#include "browser/BrowserPage.h"
#include "browser/CWebBrowserEx.h"
#include "browser/PackageProfile.h"
#include "platform/UrlOpener.h"
#include "testing/FakePointer.h"
#include "testing/LogRecorder.h"
#include "testing/StaticSiteServer.h"

using browser::CWebBrowser;
using browser::CWebBrowserEx;
using webtest::WaitUntil;

namespace {

// One BeforeNavigate2 report; mainFrame is false when a child frame navigates.
struct Navigation {
    QString url;
    bool mainFrame;
};

// Global because RecordOpened is installed as the opener by name and carries no state of its own.
std::vector<std::string> g_opened;

void RecordOpened(const std::string& url) {
    g_opened.push_back(url);
}

// Records the addresses handed to the user's browser while it exists.
class OpenedAddresses {
public:
    // Installs the recorder and keeps the opener that was set before, restoring it on destruction
    // so later code opens addresses as usual. The clear drops addresses left by earlier instances.
    OpenedAddresses() : m_previous(platform::SetUrlOpener(RecordOpened)) { g_opened.clear(); }
    ~OpenedAddresses() { platform::SetUrlOpener(m_previous); }
    bool Has(const std::string& url) const {
        return std::find(g_opened.begin(), g_opened.end(), url) != g_opened.end();
    }
    const std::vector<std::string>& All() const { return g_opened; }

private:
    platform::UrlOpenerFn m_previous;
};

// A parent window with one browser pane set up the way the launcher sets up its panes.
class BrowserFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Embedded pages and fake pointer input need the X platform. Without DISPLAY, the test
        // main selects offscreen, and the fixture then skips.
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "needs an X display in DISPLAY (for example Xvfb)";
        }
        ASSERT_TRUE(server.Running());
        window.resize(420, 320);
        window.show();
        // The pane is later created as a child of this window, so the window must be exposed
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Connected before any pane is created, so even the first navigation is recorded.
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
        // The blank page comes before AttachUIController. The first test checks that this page is
        // replaced before it ever completes.
        pane.Navigate("about:blank");
        // Returns 1 on success. The argument decides whether scroll bars are kept; 0 hides them,
        // as HostFlagScrollNo shows in the second test.
        ASSERT_EQ(pane.AttachUIController(showScrollBars), 1);
        pane.SetSilent(true);
        pane.Navigate(server.Url(path));
        // The first DocumentComplete is the real page, because the blank one never completes.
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
    // The frame's own report can come later than the page's completion, so the test waits for it
    // before checking flags.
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
        // The child frame loads on its own; its scroll bars are measured only once its document is
        // complete.
        return webtest::RunScript(page, "frames.length > 0 && frames[0].document.readyState")
                   .toString() == "complete";
    }));
    EXPECT_EQ(webtest::ScrollBarWidth(page), 0);
    EXPECT_EQ(webtest::ScrollBarWidth(page, "frames[0]"), 0);
    // The page's world has no qt object, so page script cannot reach a host object.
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
    // Lets the page settle before synthetic pointer input arrives.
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

TEST_F(BrowserFixture, NewWindowsAndDownloadsGoToTheUserBrowserForHttpOnly) {
    FakePointer pointer;
    if (!pointer.Usable()) {
        GTEST_SKIP() << "the X server offers no XTEST extension";
    }
    OpenedAddresses opened;
    testsupport::LogRecorder log;
    OpenPane("/windows.html", 0);
    QTest::qWait(300);
    pointer.MoveTo(window.mapToGlobal(QPoint(window.width() + 40, window.height() + 40)));
    QTest::qWait(100);
    pointer.MoveTo(pane.mapToGlobal(QPoint(90, 20)));
    QTest::qWait(200);
    // A middle click on the link asks for a new window, which should end up in the user's browser.
    pointer.MiddleClickAt(pane.mapToGlobal(QPoint(100, 30)));
    ASSERT_TRUE(WaitUntil([&] { return opened.Has(server.Url("/echo/middle")); }));

    // Each line asks for a new window or a download in a different way. The http ones are expected
    // in the opener; the custom scheme and the script address are expected only in the log.
    webtest::RunScript(*pane.page(),
                       "document.getElementById('blank').click();"
                       "window.open('/echo/opened');"
                       "document.getElementById('file').click();"
                       "document.getElementById('custom').click();"
                       "window.open('javascript:void(0)');"
                       "document.getElementById('download').click();");
    ASSERT_TRUE(WaitUntil([&] {
        return opened.Has(server.Url("/echo/blank")) && opened.Has(server.Url("/echo/opened")) &&
               opened.Has(server.Url("/echo/file.bin"));
    }));
    // WaitFor keeps checking the recorded log until the line appears.
    EXPECT_TRUE(log.WaitFor(L"new window to \"launcher-test:open\" refused"));
    // The engine itself turns a script address into a blocked blank page.
    EXPECT_TRUE(log.WaitFor(L"new window to \"about:blank#blocked\" refused"));
    QTest::qWait(500);
    // Four addresses are expected: middle, blank, opened and the download. Nothing else reached
    // the opener.
    EXPECT_EQ(opened.All().size(), 4u);
    for (const std::string& url : opened.All()) {
        // rfind at position 0 tests a prefix: each opened address must start with the local
        // server's http origin.
        EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
    }
    // The page itself stayed where it was, and the download was written nowhere.
    EXPECT_TRUE(pane.url().toString().endsWith("/windows.html"));
    // The download was handed over, not saved into the profile's download folder.
    EXPECT_FALSE(QFile::exists(QDir(pane.page()->profile()->downloadPath()).filePath("file.bin")));
}

TEST(PackageProfile, EachPackageKeepsItsPageDataInItsOwnFolder) {
    EXPECT_EQ(browser::PackageProfileFolder("/data", "mrvk_pzo"), "/data/mrvk_pzo");
    // Empty, dot, dot-dot and a slash would name no folder of their own, or one outside the data
    // folder, so each gives an empty path.
    for (const char* spid : {"", ".", "..", "a/b"}) {
        EXPECT_EQ(browser::PackageProfileFolder("/data", spid), "") << spid;
    }

    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // Profile folders land under XDG_DATA_HOME; the earlier value is kept so it can be restored at
    // the end.
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    {
        // Two live profiles must each get their own storage folder.
        std::unique_ptr<QWebEngineProfile> first = browser::MakePackageProfile("pkg_one");
        std::unique_ptr<QWebEngineProfile> second = browser::MakePackageProfile("pkg_two");
        EXPECT_FALSE(first->isOffTheRecord());
        EXPECT_EQ(first->persistentStoragePath(), data.filePath("pkg_one"));
        EXPECT_EQ(first->cachePath(), data.filePath("pkg_one/cache"));
        EXPECT_EQ(first->httpCacheType(), QWebEngineProfile::DiskHttpCache);
        EXPECT_EQ(second->persistentStoragePath(), data.filePath("pkg_two"));
        EXPECT_TRUE(QDir(data.filePath("pkg_one")).exists());
    }

    // A data folder that cannot hold folders: the page keeps nothing beyond the run.
    QFile blocker(data.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", data.filePath("file").toUtf8());
    testsupport::LogRecorder log;
    std::unique_ptr<QWebEngineProfile> fallback = browser::MakePackageProfile("pkg_one");
    // The fallback is an off-the-record profile, logged with exactly one line.
    EXPECT_TRUE(fallback->isOffTheRecord());
    EXPECT_EQ(log.Count(L"cannot write the profile folder"), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
    // qgetenv gives a null array when the variable was unset, so it is removed again rather than
    // set empty.
    if (previous.isNull()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", previous);
    }
}

TEST(WebBrowser, AttachNeedsACreatedBrowser) {
    CWebBrowserEx pane;
    // Attaching before Create fails with 0 and sets no host flags.
    EXPECT_EQ(pane.AttachUIController(0), 0);
    EXPECT_EQ(pane.UIController().HostFlags(), 0u);
    // A child pane with no parent window cannot be created.
    EXPECT_FALSE(pane.Create(L"", browser::BrowserStyleChild, QRect(0, 0, 10, 10), nullptr, 150));
}

}  // namespace

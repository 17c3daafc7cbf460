/*
 * Drives the demo launcher window in-process under an X display against a loopback copy of the
 * demo site. The fixture loads the demo settings, points the page link and the game marker at that
 * site, and builds the translucent picture dialog whose launcher part holds the buttons and the
 * page pane. Open swaps the launcher's question function for one that records each question and
 * returns the fixture's chosen answer. Tests then check layout, the hand-over to the game through
 * RecordingHost, error and retry pages, keys, and how a missing picture stops building.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <tuple>

#include "RecordingHost.h"
#include "WebTestSupport.h"
#include "browser/CWebBrowserEx.h"
#include "launcher/CLauncherStandardDlg.h"
#include "launcher/CLauncherTranslucentDlg.h"
#include "skin/CxSkinButton.h"
#include "testing/FakePointer.h"
#include "testing/LoopbackListener.h"
#include "testing/StaticSiteServer.h"

using launcher::CLauncherStandardDlg;
using launcher::CLauncherTranslucentDlg;
using launcher_test::RecordingHost;
using webtest::WaitUntil;

namespace {

// Screenshots of the launcher land here when LAUNCHER_TEST_SHOTS names a folder.
void SaveShot(const QWidget& window, const char* name) {
    // An unset or empty variable skips the shot; grabWindow(0) takes the whole screen the window
    // is on.
    const QString folder = qEnvironmentVariable("LAUNCHER_TEST_SHOTS");
    if (!folder.isEmpty()) {
        window.screen()->grabWindow(0).save(QDir(folder).filePath(QString(name) + ".png"));
    }
}

// Waits for the site to answer a GET of the path; other requests on the way are skipped.
bool WaitForGet(testsupport::StaticSiteServer& site, const std::string& path,
                int timeoutMs = 15000) {
    // seen lives outside the predicate, so a match found in one poll stays true in later ones.
    // Each poll drains the waiting requests, waiting at most 10 ms for each, and stops at the
    // first match.
    bool seen = false;
    return WaitUntil(
        [&] {
            for (std::string got; !seen && !(got = site.NextGet(10)).empty();) {
                seen = got == path;
            }
            return seen;
        },
        timeoutMs);
}

// The demo package's launcher with its page served from the demo site on a loopback port.
class LauncherWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The pointer and window checks need the X platform plugin, so every other platform skips
        // the whole suite.
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "needs an X display in DISPLAY (for example Xvfb)";
        }
        ASSERT_TRUE(site.Running());
        // The page's cookies and storage go to a data folder of the test's own.
        ASSERT_TRUE(dataHome.isValid());
        // Set before any dialog is built, so the page's profile lands under the temporary folder,
        // which is removed with the fixture.
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        settings::LauncherSettings demo =
            launcher_test::SettingsFromFile(DEMO_CONFIG_DIR "/cg.txt");
        // Index 6 is the page link; the count check keeps the writes below in range.
        ASSERT_EQ(demo.links.size(), 7u);
        demo.links[6].url = site.Url("/launcher/index.html");
        // A navigation to this marker followed by an address hands that address to the game; tests
        // change the marker through host->settings after SetUp.
        demo.gameheader = site.Url("/startgame?url=");
        host = std::make_unique<RecordingHost>(demo, DEMO_CONFIG_DIR);
        ASSERT_TRUE(picture.load(DEMO_CONFIG_DIR "/main1.png"));
    }

    void Open() {
        dialog = std::make_unique<CLauncherTranslucentDlg>(*host, picture, nullptr);
        dialog->show();
        launcher = dialog->Launcher();
        ASSERT_NE(launcher, nullptr);
        // The launcher's own asker is kept so that a test can put it back and see the real message
        // box.
        platformAsk = launcher->m_ask;
        launcher->m_ask = [this](const std::string& text, const std::string& title,
                                 unsigned flags) {
            questions.emplace_back(text, title, flags);
            // Each question is logged with its text, title and flags, and it is answered with
            // answer, which a test may change between questions.
            return answer;
        };
    }

    void OpenLoaded() {
        Open();
        // Exactly one page pane is expected; the tests reach it as Browsers()[0] through Pane().
        ASSERT_EQ(launcher->Browsers().size(), 1u);
        ASSERT_TRUE(WaitUntil([&] { return launcher->PagesLoaded(); }));
        EXPECT_TRUE(WaitForGet(site, "/launcher/index.html"));
        QTest::qWait(300);
    }

    browser::CWebBrowserEx& Pane() const { return *launcher->Browsers()[0]; }

    QVariant PageScript(const std::string& script) const {
        return webtest::RunScript(*Pane().page(), QString::fromStdString(script));
    }

    QTemporaryDir dataHome;
    testsupport::StaticSiteServer site{DEMO_SITE_DIR};
    QImage picture;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<CLauncherTranslucentDlg> dialog;
    CLauncherStandardDlg* launcher = nullptr;
    std::vector<std::tuple<std::string, std::string, unsigned>> questions;
    platform::MessageBoxAnswer answer = platform::MessageBoxAnswer::Ok;
    CLauncherStandardDlg::AskFn platformAsk;
};

TEST_F(LauncherWindow, BuildsTheDemoLauncherAndShowsThePageOnlyOnceItCompleted) {
    Open();
    ASSERT_EQ(launcher->Browsers().size(), 1u);
    EXPECT_EQ(dialog->windowTitle(), "演示在线 V1.0");
    EXPECT_EQ(launcher->windowTitle(), "演示在线 V1.0");
    ASSERT_EQ(launcher->Buttons().size(), 6u);
    // The first four buttons share id 201; indexes 4 and 5, with ids 202 and 203, are the buttons
    // later tests click to minimise and close.
    const int ids[] = {201, 201, 201, 201, 202, 203};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(launcher->Buttons()[i]->ControlId(), ids[i]);
        EXPECT_TRUE(launcher->Buttons()[i]->isVisible());
    }
    EXPECT_EQ(launcher->Buttons()[0]->geometry(), QRect(684, 112, 180, 54));
    EXPECT_EQ(Pane().ControlId(), 150);
    EXPECT_EQ(Pane().geometry(), QRect(36, 100, 620, 420));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    SaveShot(*dialog, "launcher-loading");

    // Every poll made before the load finishes must find the pane hidden; a single visible poll
    // makes this false for good.
    bool hiddenWhileLoading = true;
    ASSERT_TRUE(WaitUntil([&] {
        if (!launcher->PagesLoaded()) {
            hiddenWhileLoading = hiddenWhileLoading && Pane().isHidden();
        }
        return launcher->PagesLoaded();
    }));
    EXPECT_TRUE(hiddenWhileLoading);
    EXPECT_TRUE(Pane().isVisible());
    QTest::qWait(800);
    SaveShot(*dialog, "launcher-loaded");

    // A right click on the page reaches it but opens no menu. The pointer enters the page from
    // outside first, as a user's does.
    FakePointer pointer;
    // Without XTEST the right-click check is skipped, not failed.
    if (pointer.Usable()) {
        // The page counts its own contextmenu events, so a count of 1 shows that the click reached
        // the page even though no menu appeared.
        webtest::RunScript(*Pane().page(),
                           "var menuRequests = 0; document.addEventListener("
                           "'contextmenu', function () { ++menuRequests; });");
        pointer.MoveTo(QPoint(5, 5));
        QTest::qWait(100);
        pointer.MoveTo(Pane().mapToGlobal(QPoint(90, 90)));
        QTest::qWait(200);
        pointer.RightClickAt(Pane().mapToGlobal(QPoint(100, 100)));
        EXPECT_TRUE(WaitUntil(
            [&] { return webtest::RunScript(*Pane().page(), "menuRequests").toInt() == 1; }, 5000));
        QTest::qWait(500);
        EXPECT_FALSE(webtest::AnyPopupShown());
    }

    // The page fits its pane without scroll bars; a larger one shows none either.
    EXPECT_EQ(webtest::ScrollBarWidth(*Pane().page()), 0);
    EXPECT_GT(webtest::RunScript(*Pane().page(), "document.documentElement.scrollHeight").toInt(),
              0);
    // A second site serves a tall page, which checks that a page taller than the pane still shows
    // no bar.
    testsupport::StaticSiteServer other{BROWSER_TEST_SITE};
    bool tallLoaded = false;
    QObject::connect(&Pane(), &browser::CWebBrowser::DocumentComplete,
                     [&](browser::CWebBrowser*, const QString& url) {
                         // Set on each DocumentComplete, so only the latest finished load decides.
                         tallLoaded = url.endsWith("/tall.html");
                     });
    Pane().Navigate(other.Url("/tall.html"));
    ASSERT_TRUE(WaitUntil([&] { return tallLoaded; }));
    EXPECT_EQ(webtest::ScrollBarWidth(*Pane().page()), 0);

    // Nothing here navigated to the marker, so no game start was requested.
    EXPECT_TRUE(host->startUrls.empty());
}

TEST_F(LauncherWindow, OnlyANavigationWithTheMarkerHandsOverToTheGame) {
    OpenLoaded();
    // A script navigation to a plain address loads the page, but the launcher stays and no start
    // is asked.
    webtest::RunScript(*Pane().page(),
                       QString("location.href = '%1'").arg(site.Url("/echo/news").c_str()));
    EXPECT_TRUE(WaitForGet(site, "/echo/news"));
    QTest::qWait(300);
    EXPECT_TRUE(host->startUrls.empty());
    EXPECT_EQ(host->gameStarts, 0);
    EXPECT_TRUE(dialog->isVisible());

    // Loading the launcher page again brings back its start element, which the wait checks for
    // before the click.
    Pane().Navigate(site.Url("/launcher/index.html"));
    ASSERT_TRUE(WaitUntil([&] {
        return webtest::RunScript(*Pane().page(),
                                  "document.readyState === 'complete' && "
                                  "document.getElementById('start') !== null")
            .toBool();
    }));
    bool launcherOpenAtStart = true;
    // Runs at the moment the game is started and records whether the dialog was still visible
    // then.
    host->onStartGame = [&] { launcherOpenAtStart = dialog->isVisible(); };
    webtest::RunScript(*Pane().page(), "document.getElementById('start').click()");
    ASSERT_TRUE(WaitUntil([&] { return host->gameStarts == 1; }));
    ASSERT_EQ(host->startUrls.size(), 1u);
    EXPECT_EQ(host->startUrls[0], site.Url("/serverinfo.xml"));
    EXPECT_FALSE(launcherOpenAtStart);
    EXPECT_EQ(launcher->result(), QDialog::Accepted);
    QTest::qWait(500);
    // Waiting a little longer shows that the start fired once and not again.
    EXPECT_EQ(host->gameStarts, 1);
}

TEST_F(LauncherWindow, AMarkerWithChineseAndAmpersandMatchesTheAddressAsThePageGaveIt) {
    // Non-ASCII text and & in both the marker and the target check that matching uses the address
    // as the page wrote it; the expected start address is the raw target.
    const std::string marker = site.Url("/echo/进入游戏?区=一&url=");
    host->settings.gameheader = marker;
    OpenLoaded();
    const std::string target = "http://127.0.0.1:9/服务器.xml?名=值&b=2";
    PageScript("location.href = '" + marker + target + "'");
    ASSERT_TRUE(WaitUntil([&] { return host->gameStarts == 1; }));
    EXPECT_EQ(host->startUrls, std::vector<std::string>{target});
}

TEST_F(LauncherWindow, WithAnEmptyMarkerNoNavigationHandsOver) {
    // With no marker, even a plain navigation must not count as a hand-over.
    host->settings.gameheader.clear();
    OpenLoaded();
    PageScript("location.href = '" + site.Url("/echo/news") + "'");
    EXPECT_TRUE(WaitForGet(site, "/echo/news"));
    QTest::qWait(300);
    EXPECT_EQ(host->gameStarts, 0);
    EXPECT_TRUE(host->startUrls.empty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(LauncherWindow, APageThatDoesNotLoadShowsTheErrorPageAndRetryLoadsIt) {
    FakePointer pointer;
    if (!pointer.Usable()) {
        GTEST_SKIP() << "the X server offers no XTEST extension";
    }
    int port = 0;
    {
        // The listener exists only to learn a free loopback port and is closed at the end of this
        // scope, so nothing listens there when the page loads.
        testsupport::LoopbackListener probe;
        port = probe.Port();
    }
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/launcher/index.html";
    host->settings.links[6].url = address;
    Open();
    // The error page counts as the loaded page: the pane shows it instead of the loading text.
    ASSERT_TRUE(WaitUntil([&] { return launcher->PagesLoaded(); }));
    EXPECT_TRUE(Pane().isVisible());
    ASSERT_TRUE(WaitUntil(
        [&] { return PageScript("document.getElementById('retry') !== null").toBool(); }));
    const QString text = PageScript("document.body.innerText").toString();
    EXPECT_TRUE(text.contains("重试")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(address))) << text.toStdString();
    EXPECT_TRUE(text.contains("无法连接到服务器")) << text.toStdString();
    QTest::qWait(500);
    SaveShot(*dialog, "launcher-error-page");

    // A server started on that same port lets the retry succeed.
    testsupport::StaticSiteServer up(DEMO_SITE_DIR, port);
    ASSERT_TRUE(up.Running());
    // This is the retry button's centre in page coordinates, mapped through the pane to screen
    // coordinates for the real pointer click.
    const QVariantList centre =
        PageScript(
            "var r = document.getElementById('retry').getBoundingClientRect();"
            "[r.left + r.width / 2, r.top + r.height / 2]")
            .toList();
    ASSERT_EQ(centre.size(), 2);
    const QPoint button(centre[0].toInt(), centre[1].toInt());
    pointer.MoveTo(QPoint(5, 5));
    QTest::qWait(100);
    pointer.MoveTo(Pane().mapToGlobal(button - QPoint(3, 3)));
    QTest::qWait(200);
    pointer.ClickAt(Pane().mapToGlobal(button));
    EXPECT_TRUE(WaitForGet(up, "/launcher/index.html"));
    EXPECT_TRUE(WaitUntil(
        [&] { return PageScript("document.getElementById('start') !== null").toBool(); }));
    QTest::qWait(800);
    SaveShot(*dialog, "launcher-error-page-retried");
    EXPECT_TRUE(host->startUrls.empty());
}

TEST_F(LauncherWindow, PageAlertAndConfirmAreTheLauncherOwnDialogs) {
    OpenLoaded();
    // Cancel makes confirm return false. The alert is logged with flags 0 and the confirm with
    // flags 1, both under the launcher's title.
    answer = platform::MessageBoxAnswer::Cancel;
    EXPECT_FALSE(PageScript("alert('页面提示'); confirm('确定吗？')").toBool());
    const std::string title = "演示在线 V1.0";
    EXPECT_EQ(questions, (std::vector<std::tuple<std::string, std::string, unsigned>>{
                             {"页面提示", title, 0u}, {"确定吗？", title, 1u}}));

    // Unreplaced, the question is a message box over the launcher.
    launcher->m_ask = platformAsk;
    QString shownText;
    QString shownTitle;
    QWidget* owner = nullptr;
    // confirm blocks inside the message box's loop, so a timer polling every 50 ms finds the
    // active modal box, records it and clicks OK. It returns early until a box with an OK button
    // is up.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box->button(QMessageBox::Ok) == nullptr) {
            return;
        }
        shownText = box->text();
        shownTitle = box->windowTitle();
        owner = box->parentWidget();
        answerer.stop();
        box->button(QMessageBox::Ok)->click();
    });
    answerer.start(50);
    EXPECT_TRUE(PageScript("confirm('真的吗？')").toBool());
    EXPECT_EQ(shownText, "真的吗？");
    EXPECT_EQ(shownTitle, QString::fromStdString(title));
    // The real box is parented to the launcher part, not to the picture dialog.
    EXPECT_EQ(owner, launcher);
}

TEST_F(LauncherWindow, EscNeverClosesF5ReloadsThePage) {
    OpenLoaded();
    QWidget* page = Pane().focusProxy();
    ASSERT_NE(page, nullptr);
    // Esc and Return go to the page, the launcher part and the picture dialog in turn, and none of
    // them may close the window.
    for (QWidget* target :
         {page, static_cast<QWidget*>(launcher), static_cast<QWidget*>(dialog.get())}) {
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::keyClick(target, Qt::Key_Return);
    }
    QTest::qWait(300);
    EXPECT_TRUE(dialog->isVisible());

    // F5 on the picture window is swallowed; on the page it reloads from the configured address.
    QTest::keyClick(dialog.get(), Qt::Key_F5);
    // F5 on the picture dialog must bring no page request within 1.5 s.
    EXPECT_FALSE(WaitForGet(site, "/launcher/index.html", 1500));
    QTest::keyClick(page, Qt::Key_F5);
    EXPECT_TRUE(WaitForGet(site, "/launcher/index.html"));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(LauncherWindow, CloseButtonAsksAndClosesOnOk) {
    OpenLoaded();
    // Index 5 is the button with id 203.
    skin::CxSkinButton* close = launcher->Buttons()[5];
    answer = platform::MessageBoxAnswer::Cancel;
    QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0],
              std::make_tuple(std::string("确定要退出游戏吗？"), std::string("演示在线"), 0x3101u));
    EXPECT_TRUE(dialog->isVisible());

    answer = platform::MessageBoxAnswer::Ok;
    QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_FALSE(dialog->isVisible());
    // OK closes the dialog as Accepted and starts no game.
    EXPECT_EQ(launcher->result(), QDialog::Accepted);
    EXPECT_EQ(host->gameStarts, 0);
}

TEST_F(LauncherWindow, MinimiseButtonMinimisesTheLauncher) {
    Open();
    QTest::mouseClick(launcher->Buttons()[4], Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(dialog->windowState() & Qt::WindowMinimized);
}

TEST_F(LauncherWindow, StartedHiddenWithoutANotificationAreaItStartsMinimised) {
    // The minimised fallback can be tested only where no notification area exists.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        GTEST_SKIP() << "the desktop has a notification area";
    }
    host->startHidden = true;
    Open();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->windowState() & Qt::WindowMinimized);
    // The start-hidden request is consumed by opening: the flag reads false afterwards, and
    // without a tray the window is minimised rather than hidden.
    EXPECT_FALSE(host->startHidden);
    EXPECT_FALSE(launcher->InTray());
}

TEST_F(LauncherWindow, AMissingButtonPictureStopsBuildingAtThatLink) {
    // The package has no pictures for a seventh link: its button stops the building, so the
    // page after it is never made.
    std::vector<settings::LinkItem>& links = host->settings.links;
    links.push_back(links[6]);
    links[6].type = 1;
    Open();
    // Building stops at the first missing picture, so only the seventh link's picture is reported.
    EXPECT_EQ(host->missingImages, std::vector<std::string>{"config/7_n.png"});
    EXPECT_EQ(launcher->Buttons().size(), 6u);
    EXPECT_TRUE(launcher->Browsers().empty());
}

TEST(LauncherDialog, WithoutItsPictureWindowItBuildsNothing) {
    // No picture dialog is made here: the companion is created straight under a plain widget and
    // asks for no pictures at all.
    RecordingHost host(launcher_test::SettingsFromFile(DEMO_CONFIG_DIR "/cg.txt"), DEMO_CONFIG_DIR);
    QWidget parent;
    CLauncherStandardDlg companion(host, &parent);
    companion.CreateModeless();
    EXPECT_TRUE(companion.Buttons().empty());
    EXPECT_TRUE(companion.Browsers().empty());
    EXPECT_TRUE(host.missingImages.empty());
}

}  // namespace

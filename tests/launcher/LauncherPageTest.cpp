// The packaged client's launcher page against a local site: what it remembers between starts,
// where its new windows go, and how it recovers when its page process dies.
#include <gtest/gtest.h>
#include <signal.h>

#include <QPoint>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "ClientSandbox.h"
#include "testing/FakePointer.h"
#include "testing/PageProcesses.h"
#include "testing/StaticSiteServer.h"

namespace {

using namespace updatetest;

// The demo package's launcher: main1.png is 900 x 560 and centred on the screen; its close
// button (link6) is 32 x 28 at (838, 24).
constexpr int LauncherWidth = 900;
constexpr int LauncherHeight = 560;
constexpr QPoint CloseButtonCentre{838 + 16, 24 + 14};
constexpr const char* DemoLauncherPage = "http://127.0.0.1:18080/launcher/index.html";

QPoint LauncherOrigin() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return {};
    }
    const QPoint origin((DisplayWidth(display, DefaultScreen(display)) - LauncherWidth) / 2,
                        (DisplayHeight(display, DefaultScreen(display)) - LauncherHeight) / 2);
    XCloseDisplay(display);
    return origin;
}

// Waits for a GET of exactly this path; other requests on the way are skipped.
bool WaitForGet(testsupport::StaticSiteServer& site, const std::string& path,
                int timeoutMs = 30000) {
    for (int waited = 0; waited < timeoutMs; waited += 200) {
        for (std::string got; !(got = site.NextGet(200)).empty();) {
            if (got == path) {
                return true;
            }
        }
    }
    return false;
}

class LauncherPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr || !m_pointer.Usable()) {
            GTEST_SKIP() << "no X display with XTEST";
        }
        ASSERT_TRUE(m_site.Running());
    }

    // Packs the demo package with its launcher page at the path of the local site and the spid.
    void Pack(const std::string& page, const std::string& spid) {
        m_sandbox.Pack(m_sandbox.Root() / "app/Launcher", {{"firstUrl", "x"}, {"spid", spid}},
                       {{DemoLauncherPage, m_site.Url(page)}});
    }

    void Start() {
        m_client = std::make_unique<ClientProcess>(m_sandbox.Root() / "app/Launcher",
                                                   std::vector<std::string>{},
                                                   m_sandbox.Environment(true), ErrPath());
        ASSERT_TRUE(WaitForText(m_sandbox.LogPath(), "launcher window shown")) << Err();
    }

    // Ends the client the player's way: the close button, its question answered OK.
    void CloseLauncher() {
        const QPoint close = LauncherOrigin() + CloseButtonCentre;
        std::optional<int> exit;
        for (int attempt = 0; attempt < 5 && !exit; ++attempt) {
            m_pointer.MoveTo(close - QPoint(4, 4));
            m_pointer.ClickAt(close);
            exit = m_client->Wait(5000);
        }
        ASSERT_EQ(exit, 0) << Log();
    }

    fs::path ErrPath() const { return m_sandbox.Root() / "err.txt"; }
    std::string Err() const { return ReadFile(ErrPath()); }
    std::string Log() const { return ReadFile(m_sandbox.LogPath()); }

    FakePointer m_pointer;
    ClientSandbox m_sandbox;
    testsupport::StaticSiteServer m_site{LAUNCHER_PAGE_SITE};
    std::unique_ptr<ClientProcess> m_client;
};

TEST_F(LauncherPageTest, TheLoginAndLocalStorageOutliveTheRunForThatPackageOnly) {
    Pack("/login.html", "page_one");
    Start();
    ASSERT_TRUE(WaitForGet(m_site, "/echo/state?cookie=&storage=null")) << Log();
    CloseLauncher();

    Start();
    ASSERT_TRUE(WaitForGet(m_site, "/echo/state?cookie=login%3Dplayer1&storage=player1")) << Log();
    // The pane shows once the page has loaded; the text tells what it remembered.
    ASSERT_TRUE(WaitForGet(m_site, "/echo/loaded")) << Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Screenshot("launcher-page-after-restart");
    CloseLauncher();
    const fs::path data = m_sandbox.Home() / ".local/share";
    EXPECT_TRUE(fs::is_directory(data / "page_one")) << Log();

    // Another package starts with nothing of the first one's.
    Pack("/login.html", "page_two");
    Start();
    ASSERT_TRUE(WaitForGet(m_site, "/echo/state?cookie=&storage=null")) << Log();
    CloseLauncher();
    EXPECT_TRUE(fs::is_directory(data / "page_two"));
}

TEST_F(LauncherPageTest, NewWindowsGoToTheBrowserAndAlertsToTheLauncherBox) {
    Pack("/windows.html", "page_windows");
    Start();
    ASSERT_TRUE(WaitForGet(m_site, "/echo/done")) << Log();
    ASSERT_TRUE(WaitForText(ErrPath(), "open\t" + m_site.Url("/echo/opened"))) << Err();
    ASSERT_TRUE(WaitForText(ErrPath(), "open\t" + m_site.Url("/echo/blank"))) << Err();
    EXPECT_TRUE(WaitForText(ErrPath(), "演示在线 V1.0\t欢迎回来\n")) << Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string err = Err();
    EXPECT_EQ(err.find("open\tfile:"), std::string::npos) << err;
    size_t opened = 0;
    for (size_t at = err.find("open\t"); at != std::string::npos; at = err.find("open\t", at + 1)) {
        ++opened;
    }
    EXPECT_EQ(opened, 2u) << err;
}

TEST_F(LauncherPageTest, KillingThePageProcessLoadsThePageAgain) {
    Pack("/login.html", "page_crash");
    Start();
    ASSERT_TRUE(WaitForGet(m_site, "/echo/loaded")) << Log();
    const std::vector<pid_t> renderers = testsupport::PageProcessesOf(m_client->Pid());
    ASSERT_FALSE(renderers.empty());
    for (pid_t renderer : renderers) {
        kill(renderer, SIGKILL);
    }
    EXPECT_TRUE(WaitForGet(m_site, "/login.html")) << Log();
    EXPECT_TRUE(WaitForGet(m_site, "/echo/loaded")) << Log();
    EXPECT_NE(Log().find("its process ended"), std::string::npos) << Log();
    EXPECT_EQ(MessageLines(Err()), "");
}

}  // namespace

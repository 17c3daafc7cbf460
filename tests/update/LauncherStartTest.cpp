#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QPoint>
#include <cstdlib>
#include <thread>

#include "ClientSandbox.h"
#include "testing/FakePointer.h"
#include "testing/XScreen.h"

namespace {

using namespace updatetest;

// The demo package's launcher: main1.png is 900 x 560 and centred on the screen; its web page
// (link7) lies at (36, 100) and is 620 x 420; the page's "开始游戏" button sits in the page's
// bottom-right corner (launcher.css: 180 x 50 with 20 px padding).
constexpr int LauncherWidth = 900;
constexpr int LauncherHeight = 560;
constexpr QPoint StartButtonCentre{36 + 620 - 20 - 90, 100 + 420 - 20 - 25};
constexpr const char* DemoSite = "http://127.0.0.1:18080";

// The first request whose path starts with the text, waiting for it up to the time-out.
std::optional<std::string> WaitForRequest(UpdateTestServer& server, const std::string& text,
                                          int timeoutMs = 20000) {
    for (int waited = 0; waited <= timeoutMs; waited += 200) {
        for (const auto& request : server.Requests(200)) {
            if (request.second.rfind(text, 0) == 0) {
                return request.second;
            }
        }
    }
    return std::nullopt;
}

// The packaged demo client started without an address opens its launcher with the demo page;
// the page's start button hands over to the update window, which asks the game server named by
// the page for its server information with the local port.
TEST(LauncherStartTest, DemoPageStartButtonHandsOverToTheUpdateWindow) {
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    FakePointer pointer;
    if (!pointer.Usable()) {
        GTEST_SKIP() << "no XTEST";
    }
    ClientSandbox sandbox;
    const fs::path root = sandbox.Root() / "server";
    PublishContent(root, FlashMovieBytes("movie bytes of the test"));
    fs::copy(fs::path(LAUNCHER_SOURCE_DIR) / "demo/site", root, fs::copy_options::recursive);
    UpdateTestServer server(root);
    ASSERT_GT(server.Port(), 0);
    const fs::path client = sandbox.Root() / "app/Launcher";
    sandbox.Pack(client, {{"firstUrl", "x"}, {"connectPort", std::to_string(FreePort())}},
                 {{DemoSite, server.Url("")}});

    const fs::path err = sandbox.Root() / "err.txt";
    ClientProcess process(client, {}, sandbox.Environment(true), err);
    ASSERT_TRUE(WaitForText(sandbox.LogPath(), "launcher window shown")) << ReadFile(err);
    ASSERT_TRUE(WaitForRequest(server, "/launcher/launcher.css")) << ReadFile(sandbox.LogPath());
    // Nothing goes to the game server before the player asks for it.
    EXPECT_FALSE(WaitForRequest(server, "/serverinfo.xml?", 1500));
    Screenshot("launcher-start");

    const auto [screenWidth, screenHeight] = XScreenSize();
    const QPoint origin((screenWidth - LauncherWidth) / 2, (screenHeight - LauncherHeight) / 2);
    // On a busy machine the page may be shown a while after it loaded: click until it hands over.
    std::optional<std::string> serverInfo;
    for (int attempt = 0; attempt < 5 && !serverInfo; ++attempt) {
        pointer.ClickAt(origin + StartButtonCentre);
        serverInfo = WaitForRequest(server, "/serverinfo.xml?", 4000);
    }
    ASSERT_TRUE(serverInfo) << ReadFile(sandbox.LogPath());
    EXPECT_EQ(serverInfo->rfind("/serverinfo.xml?connectPort=", 0), 0u) << *serverInfo;
    EXPECT_TRUE(WaitForText(sandbox.LogPath(), "update window shown"));
    Screenshot("launcher-handed-over");
    EXPECT_EQ(MessageLines(ReadFile(err)), "");
}

}  // namespace

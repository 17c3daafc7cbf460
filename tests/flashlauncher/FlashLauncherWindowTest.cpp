#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <map>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "ClientSandbox.h"
#include "testing/FakeKeyboard.h"
#include "testing/FakePointer.h"
#include "testing/NotificationArea.h"

namespace {

using namespace updatetest;

// The test movie's squares: 60 x 60 at (40 + 80 i, 40), in the order of its calls; the last one
// sends the command "quit".
enum Square { Link2, Link0, Link4, LinkX, Quit, Minimal, End, QuitCommand };

QPoint SquareCentre(Square square) {
    return {40 + 80 * square + 30, 70};
}

QRgb SquareColor(Square square) {
    return square == QuitCommand ? 0xc03020 : 0x204080 + square * 0x181000;
}

// Only three links, so "!4" lies outside the list.
const std::map<std::string, std::string> FlashSettings = {
    {"BoPlaySwf", "1"}, {"firstUrl", "x"}, {"linkCount", "3"}};
constexpr const char* SecondLink = "http://127.0.0.1:18080/pay.html";

// The demo package's translucent launcher: main1.png is 900 x 560, centred; its close button
// (link6) is 32 x 28 at (838, 24).
constexpr int LauncherWidth = 900;
constexpr int LauncherHeight = 560;
constexpr QPoint LauncherCloseCentre{838 + 16, 24 + 14};

// Whether a top-level window of the X server is marked to be shown minimised (iconic): what a
// client that minimises its window leaves behind where no window manager carries it out.
bool SomeWindowIconic() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    bool iconic = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && !iconic; ++i) {
            if (XWMHints* hints = XGetWMHints(display, children[i])) {
                iconic = (hints->flags & StateHint) != 0 && hints->initial_state == IconicState;
                XFree(hints);
            }
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return iconic;
}

// The top-level windows of this process that are mapped (shown) on the X server.
int ShownWindowsOf(pid_t pid) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return -1;
    }
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    int shown = 0;
    if (pidAtom != None &&
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
                attributes.map_state != IsViewable) {
                continue;
            }
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* value = nullptr;
            if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                                   &format, &items, &after, &value) == Success &&
                value != nullptr) {
                if (items == 1 && format == 32 &&
                    static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value)) == pid) {
                    ++shown;
                }
                XFree(value);
            }
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return shown;
}

// The player's desktop: a full-screen window of the test under the client's windows that counts
// the presses it gets.
class Desktop : public QWidget {
public:
    static constexpr QRgb Background = 0x3a6ea5;

    Desktop() : QWidget(nullptr, Qt::FramelessWindowHint) {
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        show();
    }
    int Presses() const { return m_presses; }
    QPoint LastPress() const { return m_lastPress; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgb(Background));
        // A few desktop icons, for the screenshots.
        painter.setBrush(QColor(0xf0f0f0));
        for (int i = 0; i < 4; ++i) {
            painter.drawRoundedRect(QRect(width() - 90, 160 + 90 * i, 56, 56), 8, 8);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        ++m_presses;
        m_lastPress = event->globalPosition().toPoint();
    }

private:
    int m_presses = 0;
    QPoint m_lastPress;
};

// The player's code takes seconds to start, many more on a busy machine.
constexpr int PlayerStartMs = 60000;

bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

QImage ScreenArea(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

QRgb ScreenPixel(const QPoint& point) {
    const QImage image =
        QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage();
    return image.pixel(0, 0) & 0xffffff;
}

bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b)) <=
           12;
}

// Saves the whole screen when LAUNCHER_TEST_SHOTS names a folder.
void Screenshot(const std::string& name) {
    if (const char* folder = std::getenv("LAUNCHER_TEST_SHOTS")) {
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString::fromStdString(std::string(folder) + "/" + name + ".png"));
    }
}

int CountLines(const std::string& text, const std::string& line) {
    int count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        ++count;
    }
    return count;
}

class FlashLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qApp == nullptr || !m_pointer.Usable()) {
            GTEST_SKIP() << "no X display with XTEST";
        }
        m_desktop = std::make_unique<Desktop>();
        ASSERT_TRUE(WaitUntil([&] { return Near(ScreenPixel({5, 5}), Desktop::Background); }));
    }

    // Packs the client with this launcher movie and starts it without an address.
    void Start(const char* movie,
               const std::map<std::string, std::string>& settings = FlashSettings) {
        Launch(settings, {}, movie);
        ASSERT_TRUE(WaitForText(m_sandbox.LogPath(), "Flash launcher shown")) << Err();
    }

    // Packs the client, with this launcher movie if one is named, and starts it.
    void Launch(const std::map<std::string, std::string>& settings,
                const std::vector<std::string>& arguments, const char* movie = nullptr) {
        m_sandbox.PreparePackage(settings);
        if (movie != nullptr) {
            fs::copy_file(movie, m_sandbox.PackageFolder() / "config/launcher.swf");
        }
        m_sandbox.PackPrepared(m_sandbox.Root() / "app/Launcher");
        StartClient(arguments);
    }

    // Starts the packed client (again).
    void StartClient(const std::vector<std::string>& arguments) {
        std::vector<std::string> environment = m_sandbox.Environment(true);
        // In a sanitizer build the web engine's own leaks at exit would replace the client's
        // exit code, which these tests read.
        environment.push_back("ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0");
        m_client = std::make_unique<ClientProcess>(m_sandbox.Root() / "app/Launcher", arguments,
                                                   environment, ErrPath());
    }

    // Starts the client with the test movie and waits until its squares are on the screen.
    void StartTestMovie(const std::map<std::string, std::string>& settings = FlashSettings) {
        Start(FLASH_LAUNCHER_TEST_MOVIE, settings);
        ASSERT_TRUE(WaitUntil(
            [] { return Near(ScreenPixel(SquareCentre(QuitCommand)), SquareColor(QuitCommand)); },
            PlayerStartMs))
            << Log();
    }

    // The player takes a click only where it has seen the pointer arrive.
    void Click(Square square) { ClickAt(SquareCentre(square)); }
    void ClickAt(const QPoint& point) {
        m_pointer.MoveTo(point - QPoint(2, 2));
        WaitUntil([] { return false; }, 150);
        m_pointer.MoveTo(point);
        WaitUntil([] { return false; }, 250);
        m_pointer.Press();
        m_pointer.Release();
    }

    // A player still busy with its first frames on a loaded machine can miss a click: click again
    // until the line is logged.
    bool ClickUntilLogged(Square square, const std::string& line) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            Click(square);
            if (WaitForText(m_sandbox.LogPath(), line, 4000)) {
                return true;
            }
        }
        return false;
    }

    bool ClientRunning() { return !m_client->Wait(0).has_value(); }
    std::optional<int> WaitForExit() { return m_client->Wait(20000); }

    fs::path ErrPath() const { return m_sandbox.Root() / "err.txt"; }
    std::string Err() const { return ReadFile(ErrPath()); }
    std::string Log() const { return ReadFile(m_sandbox.LogPath()); }

    // Clicks a white pixel of the movie; true when the desktop below got it.
    bool ClickReachesDesktop(const QPoint& point) {
        const int before = m_desktop->Presses();
        ClickAt(point);
        return WaitUntil([&] { return m_desktop->Presses() > before; }, 3000) &&
               m_desktop->LastPress() == point;
    }

    FakePointer m_pointer;
    ClientSandbox m_sandbox;
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<ClientProcess> m_client;
};

// "!2" opens the second link; "!0", "!4" (three links) and "!x" reach the launcher and do
// nothing. White is see-through and lets clicks through to the window below; Enter and Esc do
// not end the launcher.
TEST_F(FlashLauncherTest, LinkCallsAndColorKey) {
    StartTestMovie();
    Screenshot("flash-launcher-test-movie");
    // Between the squares the movie is white: the desktop shows and gets the click. The window's
    // shape follows the first read-back of the movie, later on a loaded machine.
    EXPECT_TRUE(WaitUntil([&] { return Near(ScreenPixel({110, 70}), Desktop::Background); }, 5000));
    EXPECT_TRUE(ClickReachesDesktop({110, 70}));
    EXPECT_TRUE(ClickReachesDesktop({640, 600}));

    const int pressesBefore = m_desktop->Presses();
    for (const auto& [square, name] : {std::pair{Link0, "!0"}, std::pair{Link4, "!4"},
                                       std::pair{LinkX, "!x"}, std::pair{Link2, "!2"}}) {
        EXPECT_TRUE(ClickUntilLogged(square, std::string("Flash launcher call \"") + name + "\""))
            << name << Log();
    }
    ASSERT_TRUE(WaitForText(ErrPath(), std::string("open\t") + SecondLink)) << Log();
    // The squares are the movie's: the desktop got none of those clicks.
    EXPECT_EQ(m_desktop->Presses(), pressesBefore);
    // Only "!2" opens a page, once for each of its calls (a late click may have been repeated,
    // and its page may still be on its way).
    EXPECT_TRUE(WaitUntil(
        [&] {
            return CountLines(Err(), "open\t") == CountLines(Log(), "Flash launcher call \"!2\"");
        },
        5000))
        << Err() << Log();
    EXPECT_EQ(CountLines(Err(), "open\t"), CountLines(Err(), std::string("open\t") + SecondLink))
        << Err();

    ASSERT_TRUE(TypeKey("Return"));
    ASSERT_TRUE(TypeKey("Escape"));
    EXPECT_FALSE(m_client->Wait(1500).has_value()) << Log();
}

// "quit" by call ends the launcher with OK, by command with Cancel; either way the client ends.
TEST_F(FlashLauncherTest, QuitByCallAndByCommand) {
    for (const auto& [square, result] : {std::pair{Quit, 1}, std::pair{QuitCommand, 2}}) {
        SCOPED_TRACE(result);
        StartTestMovie();
        std::optional<int> exitCode;
        for (int attempt = 0; attempt < 5 && !exitCode; ++attempt) {
            Click(square);
            exitCode = m_client->Wait(4000);
        }
        EXPECT_EQ(exitCode, 0) << Log();
        EXPECT_NE(Log().find("Flash launcher ended with " + std::to_string(result)),
                  std::string::npos)
            << Log();
        EXPECT_EQ(MessageLines(Err()), "");
        fs::remove(m_sandbox.LogPath());
    }
}

TEST_F(FlashLauncherTest, WithoutItsPlayerTheLauncherSaysSoAndEnds) {
    if (fs::exists("/usr/share/launcher/ruffle/ruffle.js")) {
        GTEST_SKIP() << "the installed package's player would be found";
    }
    const fs::path empty = m_sandbox.Root() / "no-player";
    fs::create_directories(empty);
    m_sandbox.PreparePackage(FlashSettings);
    fs::copy_file(FLASH_LAUNCHER_TEST_MOVIE, m_sandbox.PackageFolder() / "config/launcher.swf");
    m_sandbox.PackPrepared(m_sandbox.Root() / "app/Launcher");
    std::vector<std::string> environment = m_sandbox.Environment(true);
    std::erase_if(environment, [](const std::string& entry) {
        return entry.rfind("LAUNCHER_RUFFLE_DIR=", 0) == 0;
    });
    environment.push_back("LAUNCHER_RUFFLE_DIR=" + empty.string());
    ClientProcess client(m_sandbox.Root() / "app/Launcher", {}, environment, ErrPath());
    EXPECT_TRUE(client.Wait(60000).has_value()) << Log();
    EXPECT_EQ(MessageLines(Err()).rfind(
                  "启动失败\t找不到Flash播放器（ruffle.js），查找过：" + empty.string() + "；", 0),
              0u)
        << Err();
    EXPECT_NE(Log().find("Flash launcher: no Flash player"), std::string::npos) << Log();
}

// "minimal" minimises the launcher (marked iconic: the X server has no window manager here to
// take it off the screen), and the client runs on.
TEST_F(FlashLauncherTest, MinimalMinimises) {
    StartTestMovie();
    EXPECT_FALSE(SomeWindowIconic());
    ASSERT_TRUE(ClickUntilLogged(Minimal, "Flash launcher minimised")) << Log();
    EXPECT_TRUE(WaitUntil([] { return SomeWindowIconic(); }, 5000));
    EXPECT_TRUE(ClientRunning());
}

// "end" hides the Flash launcher and opens the translucent launcher inside its call; closing that
// one (OK to its question) ends both and the client.
TEST_F(FlashLauncherTest, EndOpensTheTranslucentLauncher) {
    // All the demo package's links: the translucent launcher gets its close button.
    StartTestMovie({{"BoPlaySwf", "1"}, {"firstUrl", "x"}});
    ASSERT_TRUE(ClickUntilLogged(End, "launcher window shown")) << Log();
    // The Flash launcher is gone: its squares no longer take the mouse.
    EXPECT_TRUE(
        WaitUntil([] { return Near(ScreenPixel(SquareCentre(Link2)), Desktop::Background); }));
    EXPECT_TRUE(ClickReachesDesktop(SquareCentre(Link2)));
    WaitUntil([] { return false; }, 1500);
    Screenshot("flash-launcher-ended");
    EXPECT_TRUE(ClientRunning());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint launcherOrigin((screen.width() - LauncherWidth) / 2,
                                (screen.height() - LauncherHeight) / 2);
    std::optional<int> exitCode;
    for (int attempt = 0; attempt < 5 && !exitCode; ++attempt) {
        ClickAt(launcherOrigin + LauncherCloseCentre);
        exitCode = m_client->Wait(4000);
    }
    EXPECT_EQ(exitCode, 0) << Log();
    EXPECT_NE(Err().find("确定要退出游戏吗？"), std::string::npos) << Err();
    EXPECT_NE(Log().find("Flash launcher ended with 1"), std::string::npos) << Log();
}

// "/autorun" with a notification area on the desktop: no window, only the icon; a left click on
// it shows the picture and its companion and takes the icon away.
TEST_F(FlashLauncherTest, AutorunStartsAsAnIconThatShowsTheTranslucentLauncher) {
    if (!testsupport::NotificationArea::Available()) {
        GTEST_SKIP() << "no trayer";
    }
    testsupport::NotificationArea panel;
    ASSERT_TRUE(panel.Started());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint icon(testsupport::NotificationArea::IconX(),
                      testsupport::NotificationArea::IconY(screen.height()));
    const QRect iconArea(icon - QPoint(12, 12), QSize(24, 24));
    const QImage emptyArea = ScreenArea(iconArea);

    Launch({{"BoPlaySwf", "0"}, {"firstUrl", ""}}, {"/autorun"});
    ASSERT_TRUE(WaitForText(m_sandbox.LogPath(), "launcher window shown")) << Log();
    EXPECT_TRUE(WaitUntil([&] { return ScreenArea(iconArea) != emptyArea; })) << Log();
    WaitUntil([] { return false; }, 1500);
    Screenshot("launcher-autorun-icon");
    EXPECT_EQ(ShownWindowsOf(m_client->Pid()), 0);
    EXPECT_TRUE(Near(ScreenPixel(screen.center()), Desktop::Background));

    ClickAt(icon);
    // The companion lies inside the picture window: one window on the X server.
    EXPECT_TRUE(WaitUntil([&] { return ShownWindowsOf(m_client->Pid()) == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return ScreenArea(iconArea) == emptyArea; }));
    EXPECT_TRUE(
        WaitUntil([&] { return !Near(ScreenPixel(screen.center()), Desktop::Background); }));
    WaitUntil([] { return false; }, 1500);
    Screenshot("launcher-autorun-shown");
    EXPECT_TRUE(ClientRunning());
    EXPECT_EQ(MessageLines(Err()), "");

    // Started so again, the icon's menu item ends the client.
    m_client->Kill();
    ASSERT_TRUE(WaitUntil([&] { return ScreenArea(iconArea) == emptyArea; }));
    StartClient({"/autorun"});
    ASSERT_TRUE(WaitUntil([&] { return ScreenArea(iconArea) != emptyArea; })) << Log();
    WaitUntil([] { return false; }, 1000);
    m_pointer.RightClickAt(icon);
    WaitUntil([] { return false; }, 800);
    Screenshot("launcher-autorun-menu");
    ASSERT_TRUE(TypeKey("Down"));
    ASSERT_TRUE(TypeKey("Return"));
    EXPECT_EQ(WaitForExit(), 0) << Log();
    EXPECT_EQ(MessageLines(Err()), "");
}

// The demo's launcher movie over a desktop: its card shows in the middle, white shows the desktop.
TEST_F(FlashLauncherTest, DemoMovieOverTheDesktop) {
    Start(DEMO_LAUNCHER_MOVIE);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint cardPoint = screen.center() + QPoint(-280, 100);
    ASSERT_TRUE(WaitUntil([&] { return !Near(ScreenPixel(cardPoint), Desktop::Background); },
                          PlayerStartMs))
        << Log();
    WaitUntil([] { return false; }, 1000);
    Screenshot("flash-launcher-demo");
    EXPECT_FALSE(Near(ScreenPixel(cardPoint), Desktop::Background));
    EXPECT_TRUE(Near(ScreenPixel({20, 20}), Desktop::Background));
    EXPECT_TRUE(ClickReachesDesktop({20, 20}));
    EXPECT_TRUE(ClientRunning());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Without a display the tests skip themselves.
    if (std::getenv("DISPLAY") == nullptr) {
        return RUN_ALL_TESTS();
    }
    // No session bus in test runs: the X platform's probe for one leaks inside libdbus.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}

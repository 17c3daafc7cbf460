/*
 * Drives the fixture's started player control end to end and checks what the movie sends back.
 * Each test loads the bridge movie, either directly or through the package loader, then calls into
 * it or drives it and waits on the fixture's recorded calls in s_calls or commands in s_commands.
 * The window and the control are shared by every test, so tests clear s_calls before waiting on a
 * fresh answer and restore any global hook they replace. Game-side calls go through ControlCaller
 * into game::CallMovie, and answers are read back with game::ParseFlashCall.
 */
#include <QGuiApplication>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>

#include "FlashControlFixture.h"
#include "TestPackage.h"
#include "bridge/FlashRequest.h"
#include "bridge/MovieCall.h"
#include "platform/UrlOpener.h"
#include "player/MovieLoading.h"
#include "settings/LauncherConfig.h"

using Values = std::vector<std::string>;

namespace {

// The game window's side of calls into the movie, over the real control.
class ControlCaller : public game::IMovieCaller {
public:
    // Holds the fixture's shared control without owning it; each test makes its own caller over
    // that control.
    explicit ControlCaller(game::CShockwaveFlash* flash) : m_flash(flash) {}
    bool HasFlashControl() const override { return m_flash != nullptr; }
    void CallFunction(const std::wstring& request) override { m_flash->CallFunction(request); }
    // Messages are dropped, so a failed call shows up only as an expected call that never gets
    // recorded.
    void ShowMessage(const std::string&) override {}

private:
    game::CShockwaveFlash* m_flash;
};

}  // namespace

TEST_F(FlashControlTest, MovieCallArrivesAsTheControlsInvokeText) {
    LoadBridgeMovie();
    const int first = FindCall({"6"});
    // The control's invoke text escapes all five reserved XML characters, writes the number
    // argument as a number element and keeps the empty string as an empty element.
    EXPECT_EQ(s_calls[first].toStdString(),
              "<invoke name=\"JsCallClient\" returntype=\"xml\"><arguments><string>6</string>"
              "<string>a&lt;b&amp;c&quot;d&apos;e</string><number>7</number><string></string>"
              "<string>tail</string></arguments></invoke>");
    // ParseFlashCall unescapes the strings and keeps only non-empty strings: the number 7 and the
    // empty string are dropped, leaving three values.
    EXPECT_EQ(game::ParseFlashCall(s_calls[first].toStdWString()),
              (Values{"6", "a<b&c\"d'e", "tail"}));
}

TEST_F(FlashControlTest, CallsRightAfterLoadingArriveOnceAndInOrder) {
    const QByteArray movie = MovieBytes("BridgeMovie.swf");
    // Loads without waiting for the movie, so the calls below are issued before it can answer;
    // they must still arrive once and in the order given.
    s_flash->LoadMovie(movie);
    ControlCaller caller(s_flash);
    // Reserved XML characters and non-ASCII text must come back byte for byte as one value.
    const std::string parameters = "server=<1>&name=\"小明\"&quote='x'";
    game::CallMovie(caller, game::InitGameParams, parameters.c_str());
    // A call to a name the movie never registered sits between the two real calls and must hold up
    // neither of them.
    s_flash->CallFunction(L"<invoke name=\"NeverRegistered\"><arguments></arguments></invoke>");
    // Expected back as a call beginning with 90, then the id and the two formatted numbers.
    game::CallMovie(caller, game::RightButtonDown, "%d,%d", 10, 20);
    ASSERT_TRUE(WaitFor([this] { return FindCall({"90"}) >= 0; }));
    // Keeps the event loop running after the last answer so that a second delivery of the init
    // call has time to show up before the count below.
    Pump(std::chrono::milliseconds(300));

    const int init = FindCall({"91"});
    ASSERT_GE(init, 0);
    EXPECT_EQ(game::ParseFlashCall(s_calls[init].toStdWString()), (Values{"91", parameters}));
    EXPECT_LT(init, FindCall({"90"}));
    EXPECT_EQ(game::ParseFlashCall(s_calls[FindCall({"90"})].toStdWString()),
              (Values{"90", "2", "10", "20"}));
    // Exactly one recorded call carries 91, so queued calls are not replayed once the movie is
    // ready.
    EXPECT_EQ(s_calls.filter("<string>91</string>").size(), 1);
}

TEST_F(FlashControlTest, CallMovieWithReservedCharactersArrivesIntact) {
    LoadBridgeMovie();
    ControlCaller caller(s_flash);
    // The comma in the format splits the text into two separate arguments, and each one keeps its
    // reserved characters.
    game::CallMovie(caller, 5, "%s,%s", "a<b&c", "\"q\" 'a'");
    ASSERT_TRUE(WaitFor([this] { return FindCall({"90"}) >= 0; }));
    EXPECT_EQ(game::ParseFlashCall(s_calls[FindCall({"90"})].toStdWString()),
              (Values{"90", "5", "a<b&c", "\"q\" 'a'"}));
}

TEST_F(FlashControlTest, StopAndPlayFollowTheMoviesFrames) {
    LoadBridgeMovie();
    EXPECT_TRUE(s_flash->IsPlaying());
    // Clears s_calls first so FindCall sees only this request's answer; returns -1 when no answer
    // comes within the timeout, otherwise the count in the answer's second value.
    auto frames = [this]() -> int {
        s_calls.clear();
        Drive("frames");
        if (!WaitFor([this] { return FindCall({"94"}) >= 0; })) {
            return -1;
        }
        return std::stoi(game::ParseFlashCall(s_calls[FindCall({"94"})].toStdWString()).at(1));
    };
    s_flash->Stop();
    EXPECT_FALSE(s_flash->IsPlaying());
    const int stopped = frames();
    // While stopped, 400 ms of event loop must leave the count unchanged; after Play the same wait
    // must raise it.
    Pump(std::chrono::milliseconds(400));
    EXPECT_EQ(frames(), stopped);

    s_flash->Play();
    EXPECT_TRUE(s_flash->IsPlaying());
    const int playing = frames();
    Pump(std::chrono::milliseconds(400));
    EXPECT_GT(frames(), playing);
}

TEST_F(FlashControlTest, MovieIsPaintedInTheWindow) {
    LoadBridgeMovie();
    // The stage (320x240, blue) scaled to the 400x300 control, a red square in its middle.
    QImage shot;
    // Grabs the whole window: (200, 150) is the middle of the 400x300 control, inside the red
    // square, and (20, 150) is blue stage near its left edge.
    auto painted = [&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(s_window->winId()).toImage();
        return shot.pixelColor(200, 150) == QColor(0xff, 0, 0) &&
               shot.pixelColor(20, 150) == QColor(0x33, 0x66, 0x99);
    };
    EXPECT_TRUE(WaitFor(painted, std::chrono::seconds(10)));
    // The screenshot is saved only when LAUNCHER_TEST_SHOTS names a directory.
    const QString saveTo = qEnvironmentVariable("LAUNCHER_TEST_SHOTS");
    if (!saveTo.isEmpty()) {
        shot.save(saveTo + "/flash-control.png");
    }
}

TEST_F(FlashControlTest, AnyFunctionNameReachesTheOwner) {
    LoadBridgeMovie();
    // Names with punctuation, a plain word and a space must reach the owner unchanged in the name
    // attribute, while the argument is still escaped.
    for (const char* name : {"!2", "end", "a b"}) {
        s_calls.clear();
        Drive("named", name, "x<y");
        ASSERT_TRUE(WaitFor([] { return !s_calls.empty(); })) << name;
        EXPECT_EQ(s_calls[0], QString("<invoke name=\"%1\" returntype=\"xml\"><arguments>"
                                      "<string>x&lt;y</string></arguments></invoke>")
                                  .arg(name));
    }
}

namespace {

std::vector<std::string> g_opened;
void RecordOpened(const std::string& url) {
    g_opened.push_back(url);
}

}  // namespace

TEST_F(FlashControlTest, MovieLinksOpenOutsideAndThePlayerStays) {
    LoadBridgeMovie();
    g_opened.clear();
    // The previous opener is kept and put back after the wait, so later tests open links as
    // before.
    const platform::UrlOpenerFn previous = platform::SetUrlOpener(RecordOpened);
    Drive("navigate", "http://example.test/self", "_self");
    Drive("navigate", "http://example.test/blank", "_blank");
    EXPECT_TRUE(WaitFor([] { return g_opened.size() == 2; }, std::chrono::seconds(10)));
    platform::SetUrlOpener(previous);
    // Sorted because the two links may be opened in either order.
    std::sort(g_opened.begin(), g_opened.end());
    EXPECT_EQ(g_opened,
              (std::vector<std::string>{"http://example.test/blank", "http://example.test/self"}));
    // The movie still runs in the player page.
    s_calls.clear();
    // Both targets, _self included, went to the opener; a frames answer shows that the page still
    // runs the movie.
    Drive("frames");
    EXPECT_TRUE(WaitFor([this] { return FindCall({"94"}) >= 0; }));
}

TEST_F(FlashControlTest, FsCommandReachesTheOwner) {
    LoadBridgeMovie();
    Drive("fscommand", "quit", "at once");
    ASSERT_TRUE(WaitFor([] { return !s_commands.empty(); }));
    EXPECT_EQ(s_commands[0], std::make_pair(QString("quit"), QString("at once")));
}

// The server answers a single read with "pong:" and what it got, then disconnects.
TEST_F(FlashControlTest, MovieSocketRoundTripThroughTheRelay) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [peer] {
            const QByteArray got = peer->readAll();
            peer->write("pong:" + got);
            peer->disconnectFromHost();
        });
    });
    // The port is allowed before the movie is loaded and before any socket is opened.
    ASSERT_TRUE(s_flash->AllowLoopbackSocket(server.serverPort()));
    LoadBridgeMovie();
    // The host name and the numeric loopback address must both reach the server.
    for (const char* host : {"localhost", "127.0.0.1"}) {
        s_calls.clear();
        Drive("socket", host, QString::number(server.serverPort()), "ping");
        // Waits for either 92 or 93, so a failure answer ends the wait at once; the last call must
        // then be 92 with the server's reply.
        ASSERT_TRUE(WaitFor([this] { return FindCall({"92"}) >= 0 || FindCall({"93"}) >= 0; }));
        EXPECT_EQ(game::ParseFlashCall(s_calls.back().toStdWString()), (Values{"92", "pong:ping"}))
            << host;
    }
}

TEST_F(FlashControlTest, PackageMovieLoadsAndMissingEntryIsReported) {
    testpkg::TempDir dir;
    const QByteArray movie = MovieBytes("BridgeMovie.swf");
    // Builds a package that holds the movie and a minimal config, then opens it through an
    // executable made in the temp directory.
    const std::string package = testpkg::Zip(
        {{"config/cg.txt", "[global]\n"}, {"config/launcher.swf", movie.toStdString()}});
    testpkg::Messages messages;
    settings::LauncherConfig config(messages.Recorder());
    ASSERT_TRUE(config.OpenPackageFile(testpkg::ExecutableWith(dir, package)));

    // A missing entry fails and shows exactly one message pair through the recorder.
    EXPECT_FALSE(
        game::LoadPackageMovie(s_flash, "config/missing.swf", config, messages.Recorder()));
    EXPECT_EQ(messages.shown,
              (std::vector<std::pair<std::string, std::string>>{{"读取图片失败", "启动失败"}}));
    // A null control and an empty entry name fail as well.
    EXPECT_FALSE(game::LoadPackageMovie(nullptr, "config/launcher.swf", config));
    EXPECT_FALSE(game::LoadPackageMovie(s_flash, "", config));

    ASSERT_TRUE(game::LoadPackageMovie(s_flash, "config/launcher.swf", config));
    // A good load also makes the control visible, and the movie starts and sends its first call.
    EXPECT_TRUE(s_flash->isVisible());
    EXPECT_TRUE(WaitFor([this] { return FindCall({"6"}) >= 0; }));
}

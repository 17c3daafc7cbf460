/*
 * Provides a fixture that creates one Flash control in a window for the whole test suite. It
 * records the control's FlashCall and FSCommand signals and drives a test movie through
 * CallFunction. Each test's SetUp skips the test when there is no X display and clears the
 * recorded signals. Tests wait on results by pumping the Qt event loop. Signals are delivered only
 * while it is pumped, so WaitFor or Pump must run before checking s_calls or s_commands.
 */
#include "FlashControlFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "bridge/FlashRequest.h"
#include "player/FlashMemoryStream.h"
#include "player/MovieLoading.h"

// These static members are shared by every test in the suite, and only the suite setup creates
// them.
std::unique_ptr<QWidget> FlashControlTest::s_window;
game::CShockwaveFlash* FlashControlTest::s_flash = nullptr;
QStringList FlashControlTest::s_calls;
std::vector<std::pair<QString, QString>> FlashControlTest::s_commands;

void FlashControlTest::SetUpTestSuite() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        // Returning without a window makes SetUp skip every test.
        return;
    }
    s_window = std::make_unique<QWidget>();
    s_window->resize(400, 300);
    s_flash = new game::CShockwaveFlash();
    ASSERT_TRUE(s_flash->Create("flash", QRect(0, 0, 400, 300), s_window.get(), 170));
    QObject::connect(s_flash, &game::CShockwaveFlash::FlashCall,
                     [](const QString& request) { s_calls.push_back(request); });
    QObject::connect(s_flash, &game::CShockwaveFlash::FSCommand,
                     [](const QString& command, const QString& args) {
                         s_commands.emplace_back(command, args);
                     });
    s_window->show();
    // The player may take up to 60 seconds to become ready, and events are pumped while it starts.
    ASSERT_TRUE(WaitFor([] { return s_flash->IsPlayerReady(); }, std::chrono::seconds(60)));
}

// s_flash is only cleared here, not deleted.
void FlashControlTest::TearDownTestSuite() {
    s_window.reset();
    s_flash = nullptr;
}

void FlashControlTest::SetUp() {
    if (!s_window) {
        GTEST_SKIP() << "no X display";
    }
    s_calls.clear();
    s_commands.clear();
}

bool FlashControlTest::WaitFor(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    // Handles events for at most 10 ms per round, so the timeout is checked at least that often.
    while (!done()) {
        if (timer.elapsed() > timeout.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

void FlashControlTest::Pump(std::chrono::milliseconds duration) {
    // The condition never holds, so this runs the event loop for the whole duration.
    WaitFor([] { return false; }, duration);
}

QByteArray FlashControlTest::MovieBytes(const char* name) {
    // The movie folder comes from the LAUNCHER_TEST_MOVIE_DIR build definition.
    QFile file(QString(LAUNCHER_TEST_MOVIE_DIR) + "/" + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll();
}

void FlashControlTest::LoadBridgeMovie() {
    const QByteArray movie = MovieBytes("BridgeMovie.swf");
    game::FlashMemoryStream stream(reinterpret_cast<const unsigned char*>(movie.constData()),
                                   static_cast<uint32_t>(movie.size()));
    ASSERT_TRUE(game::LoadFromStream(s_flash, stream));
    // Loading counts as finished once the movie makes a call whose first parsed value is "6".
    ASSERT_TRUE(WaitFor([this] { return FindCall({"6"}) >= 0; }));
}

int FlashControlTest::FindCall(const std::vector<std::string>& prefix) const {
    for (int i = 0; i < s_calls.size(); ++i) {
        const std::vector<std::string> values = game::ParseFlashCall(s_calls[i].toStdWString());
        // A call matches when its parsed values start with every element of prefix. A call with
        // fewer values than the prefix never matches.
        if (values.size() >= prefix.size() &&
            std::equal(prefix.begin(), prefix.end(), values.begin())) {
            return i;
        }
    }
    return -1;
}

void FlashControlTest::Drive(const QString& what, const QString& a, const QString& b,
                             const QString& c) {
    // Each argument is HTML-escaped, so quotes and angle brackets cannot break the XML request.
    auto argument = [](const QString& text) {
        return "<string>" + text.toHtmlEscaped() + "</string>";
    };
    const QString request = "<invoke name=\"TestDrive\" returntype=\"xml\"><arguments>" +
                            argument(what) + argument(a) + argument(b) + argument(c) +
                            "</arguments></invoke>";
    s_flash->CallFunction(request.toStdWString());
}

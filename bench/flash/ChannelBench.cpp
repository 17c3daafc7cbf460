// The two forms a movie's socket can take, measured from inside a real page with a large
// transfer: the page's own WebSocket to the relay, against the page handing the bytes over the
// web channel from a TCP connection held in C++ (base64 text, since the channel speaks JSON).
// Needs an X display.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "RelayFetch.h"
#include "player/FlashPlayerScheme.h"
#include "player/SocketRelay.h"

using namespace relaybench;

namespace {

// The page's half of both forms. Each form zeroes the count and starts its own clock, then calls
// finish on close, which reports the bytes and elapsed milliseconds through bridge.report. The
// channel form turns every base64 chunk back into bytes before counting, so the decoding is part
// of its time. bridge.ready() runs only once the channel object exists, and main waits for that
// before running any round.
constexpr char PageScript[] = R"(
let bridge;
let started = 0;
let received = 0;
function finish(form) { bridge.report(form, received, performance.now() - started); }
function viaWebSocket(address) {
    received = 0;
    started = performance.now();
    const socket = new WebSocket(address);
    socket.binaryType = 'arraybuffer';
    socket.onmessage = (event) => { received += new Uint8Array(event.data).length; };
    socket.onclose = () => finish('websocket');
}
function viaChannel(port) {
    received = 0;
    started = performance.now();
    bridge.open(port);
}
new QWebChannel(qt.webChannelTransport, (channel) => {
    bridge = channel.objects.bridge;
    bridge.chunk.connect((text) => {
        const raw = atob(text);
        const bytes = new Uint8Array(raw.length);
        for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
        received += bytes.length;
    });
    bridge.closed.connect(() => finish('channel'));
    bridge.ready();
});
)";

// The C++ end of the channel form: one TCP connection at a time, its bytes passed on as text.
class ChannelBridge : public QObject {
    Q_OBJECT
public:
    // Each call makes a new socket owned by the bridge. Each readyRead passes everything buffered
    // as one chunk signal. Base64 gives 4 characters for every 3 bytes, so 4 MiB becomes about
    // 5.59 million characters, a little more because each chunk is padded on its own.
    Q_INVOKABLE void open(int port) {
        auto* socket = new QTcpSocket(this);
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket] { emit chunk(QString::fromLatin1(socket->readAll().toBase64())); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // deleteLater rather than delete, because this runs inside a signal of that same
            // socket.
            socket->deleteLater();
            emit closed();
        });
        socket->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    }
    // Set by the page once its channel is up; main polls it through WaitFor.
    Q_INVOKABLE void ready() { pageReady = true; }
    // Called by the page's finish. The round is over once lastMs is no longer -1.
    Q_INVOKABLE void report(const QString& form, double bytes, double ms) {
        lastForm = form;
        lastBytes = bytes;
        lastMs = ms;
    }

    bool pageReady = false;
    QString lastForm;
    double lastBytes = 0;
    // -1 means no report yet; run sets it back before every round.
    double lastMs = -1;

signals:
    void chunk(const QString& text);
    void closed();
};

// Serves the bench page at the player page's origin, which is the only one the relay accepts.
class PageScheme : public QWebEngineUrlSchemeHandler {
public:
    explicit PageScheme(QByteArray page) : m_page(std::move(page)) {}
    // Every request on the scheme gets the same page, whatever its path. The buffer is parented to
    // the job, so it goes away with the job.
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        auto* body = new QBuffer(job);
        body->setData(m_page);
        job->reply("text/html", body);
    }

private:
    QByteArray m_page;
};

// Sleeps in processEvents for up to 20 ms at a time until done holds or FetchTimeoutMs passes. The
// final done() call lets a condition met right at the deadline still count.
bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < FetchTimeoutMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return done();
}

}  // namespace

int main(int argc, char** argv) {
    // A missing, zero or non-numeric argument gives 5 or at least 1 round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    game::PrepareFlashPlayer();
    QApplication app(argc, argv);
    // qwebchannel.js comes from Qt's resources and is inlined, so the page makes no further
    // request for it.
    QFile channelScript(":/qtwebchannel/qwebchannel.js");
    if (!channelScript.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no qwebchannel.js\n");
        return 1;
    }
    // The channel library comes first because PageScript calls QWebChannel at once.
    const QByteArray page = "<!doctype html><html><body><script>" + channelScript.readAll() +
                            "</script><script>" + PageScript + "</script></body></html>";

    BulkServer bulk;
    game::SocketRelay relay;
    relay.Listen();
    // Only the bulk server's port is open through the relay.
    relay.AllowPort(bulk.Port());

    QWebEngineProfile profile;
    PageScheme scheme(page);
    // The page below is loaded under FlashPageOrigin, and this handler answers it with the bench
    // page.
    profile.installUrlSchemeHandler("launcher-flash", &scheme);
    QWebEngineView view;
    // The page is a child of the view and uses the profile. The view is declared after the
    // profile, so it and the page are destroyed first.
    auto* webPage = new QWebEnginePage(&profile, &view);
    view.setPage(webPage);
    ChannelBridge bridge;
    QWebChannel channel;
    channel.registerObject("bridge", &bridge);
    webPage->setWebChannel(&channel);
    view.resize(200, 100);
    view.show();
    view.load(QUrl(QString(game::FlashPageOrigin) + "/bench.html"));
    if (!WaitFor([&] { return bridge.pageReady; })) {
        std::fprintf(stderr, "the page never started\n");
        return 1;
    }

    std::vector<double> webSocketMs;
    std::vector<double> channelMs;
    // A timed-out round leaves lastMs at -1, and a short one fails the byte check; both record -1.
    // Median sorts these first.
    const auto run = [&](const QString& script, std::vector<double>& times) {
        bridge.lastMs = -1;
        webPage->runJavaScript(script);
        WaitFor([&] { return bridge.lastMs >= 0; });
        times.push_back(bridge.lastBytes == FetchBytes ? bridge.lastMs : -1);
    };
    // The two forms alternate within each round, so changing load on the machine hits both alike.
    for (int i = 0; i < rounds; ++i) {
        run(QString("viaWebSocket('%1')").arg(relay.ProxyAddress("127.0.0.1", bulk.Port())),
            webSocketMs);
        run(QString("viaChannel(%1)").arg(bulk.Port()), channelMs);
    }
    std::printf("4 MiB into the page through the relay's WebSocket: median %.1f ms (%d rounds)\n",
                Median(webSocketMs), rounds);
    std::printf("4 MiB into the page over the web channel (base64): median %.1f ms\n",
                Median(channelMs));
    return 0;
}

#include "ChannelBench.moc"

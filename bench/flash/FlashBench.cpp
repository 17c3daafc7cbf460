// Figures of the Flash player control under an X display: start-up, hand-over of a movie to a
// started control, the socket relay's throughput against plain TCP, and the page processes'
// memory. Prints one line per figure.
#include <unistd.h>

#include "RelayFetch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "bridge/FlashRequest.h"
#include "player/CShockwaveFlash.h"
#include "player/FlashMemoryStream.h"
#include "player/FlashPlayerScheme.h"
#include "player/MovieLoading.h"
#include "player/SocketRelay.h"
#include "support/Log.h"

using namespace relaybench;

namespace {

// With the default 5 rounds this gives 20 plain and 20 relayed fetches.
constexpr int RawRoundsPerRound = 4;

// Polls every 5 ms and gives up with false once timeoutMs (60 s by default) has passed.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Resident and proportional memory of the web engine processes started by this one, in MiB.
std::pair<double, double> PageProcessMemoryMiB() {
    // Walks the process tree breadth-first. For each member, it scans all of /proc for processes
    // whose parent is that member and appends them, so grandchildren are found when the loop
    // reaches their parent. The starting pid is never summed itself.
    std::vector<int> family{static_cast<int>(getpid())};
    double rss = 0;
    double pss = 0;
    for (size_t i = 0; i < family.size(); ++i) {
        for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
            bool numeric = false;
            const int pid = entry.toInt(&numeric);
            if (!numeric) {
                continue;
            }
            QFile stat("/proc/" + entry + "/stat");
            if (!stat.open(QIODevice::ReadOnly)) {
                continue;
            }
            // The text after ')' starts with a space, so splitting " S 1234 …" gives "", "S",
            // "1234": fields[2] is the parent pid.
            const QList<QByteArray> fields = stat.readAll().split(')').value(1).split(' ');
            if (fields.size() > 2 && fields[2].toInt() == family[i]) {
                family.push_back(pid);
                QFile rollup("/proc/" + entry + "/smaps_rollup");
                if (rollup.open(QIODevice::ReadOnly)) {
                    for (const QByteArray& line : rollup.readAll().split('\n')) {
                        const QList<QByteArray> parts = line.simplified().split(' ');
                        // smaps_rollup gives kB; "Rss: 204800 kB" adds 200 MiB.
                        if (parts.size() >= 2 && parts[0] == "Rss:") {
                            rss += parts[1].toDouble() / 1024;
                        } else if (parts.size() >= 2 && parts[0] == "Pss:") {
                            pss += parts[1].toDouble() / 1024;
                        }
                    }
                }
            }
        }
    }
    return {rss, pss};
}

// Sends the log sink's level and text to stderr; the third argument is ignored.
int LogToStderr(int level, const wchar_t* text, int) {
    std::fprintf(stderr, "log %d: %ls\n", level, text);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: flash_bench MOVIE.swf [ROUNDS | start]\n");
        return 2;
    }
    // "start": the player's start alone, for runs of fresh processes.
    const bool startOnly = argc > 2 && std::strcmp(argv[2], "start") == 0;
    // argv[2] is a round count unless it is "start"; otherwise 5, and never less than 1.
    const int rounds = argc > 2 && !startOnly ? std::max(1, std::atoi(argv[2])) : 5;
    hoplib::SetLogSink(LogToStderr);
    game::PrepareFlashPlayer();
    QApplication app(argc, argv);
    QFile movieFile(argv[1]);
    if (!movieFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray movie = movieFile.readAll();
    BulkServer bulk;

    QStringList calls;
    // The clock starts before the window and the control are made, so the cold figure includes
    // Create.
    QElapsedTimer start;
    start.start();
    QWidget window;
    window.resize(400, 300);
    auto* flash = new game::CShockwaveFlash();
    if (!flash->Create("flash", QRect(0, 0, 400, 300), &window, 170)) {
        std::fprintf(stderr, "no player files\n");
        return 1;
    }
    // Every call from the movie is kept; the first one after a load marks the movie as running.
    QObject::connect(flash, &game::CShockwaveFlash::FlashCall,
                     [&](const QString& request) { calls.push_back(request); });
    // Opens the bulk server's port to the movie, which TestDrive fetches from below.
    flash->AllowLoopbackSocket(bulk.Port());
    window.show();
    // Builds a fresh stream over the movie's bytes for every hand-over.
    auto load = [&] {
        game::FlashMemoryStream stream(reinterpret_cast<const unsigned char*>(movie.constData()),
                                       static_cast<uint32_t>(movie.size()));
        game::LoadFromStream(flash, stream);
    };
    // Cold start: the movie is handed over right after Create.
    load();
    if (!WaitFor([&] { return !calls.isEmpty(); })) {
        std::fprintf(stderr, "the movie never called\n");
        return 1;
    }
    std::printf("create to first JsCallClient (movie at once): %.0f ms\n",
                start.nsecsElapsed() / 1e6);
    if (startOnly) {
        delete flash;
        return 0;
    }

    std::vector<double> handOver;
    // calls is cleared so the wait sees only this round's first call. The WaitFor result is
    // ignored, so a round that times out records about 60 s.
    for (int i = 0; i < rounds; ++i) {
        calls.clear();
        QElapsedTimer timer;
        timer.start();
        load();
        WaitFor([&] { return !calls.isEmpty(); });
        handOver.push_back(timer.nsecsElapsed() / 1e6);
    }
    // rounds is at least 1, so handOver is never empty for min and max.
    std::printf(
        "hand-over to first JsCallClient on a started control: median %.0f ms, min %.0f, "
        "max %.0f (%d rounds)\n",
        Median(handOver), *std::min_element(handOver.begin(), handOver.end()),
        *std::max_element(handOver.begin(), handOver.end()), rounds);

    game::SocketRelay relay;
    relay.Listen();
    relay.AllowPort(bulk.Port());
    std::vector<double> plain;
    std::vector<double> relayed;
    std::vector<double> movieRelayed;
    const QString address = relay.ProxyAddress("127.0.0.1", bulk.Port());
    // The raw transfers are short: more rounds of them, alternating, so that a burst of load
    // elsewhere on the machine hits both forms alike.
    double clientCpuMs = 0;
    for (int i = 0; i < rounds * RawRoundsPerRound; ++i) {
        plain.push_back(OnClientThread([&] { return PlainTcpFetchMs(bulk.Port()); }, clientCpuMs));
        relayed.push_back(OnClientThread([&] { return RelayFetchMs(address); }, clientCpuMs));
    }
    for (int i = 0; i < rounds; ++i) {
        calls.clear();
        QElapsedTimer timer;
        timer.start();
        // Asks the movie's TestDrive to fetch from the bulk port. The movie answers through
        // FlashCall, and the round counts only if the parsed call has two values, the second being
        // "4194304".
        flash->CallFunction(QString("<invoke name=\"TestDrive\"><arguments><string>fetch</string>"
                                    "<string>127.0.0.1</string><string>%1</string></arguments>"
                                    "</invoke>")
                                .arg(bulk.Port())
                                .toStdWString());
        WaitFor([&] { return !calls.isEmpty(); });
        const auto values = game::ParseFlashCall(calls.value(0).toStdWString());
        const bool complete = values.size() == 2 && values[1] == std::to_string(FetchBytes);
        if (!complete) {
            std::fprintf(stderr, "movie fetch: %s\n", calls.value(0).toUtf8().constData());
        }
        // An incomplete fetch records -1, which sorts first in Median.
        movieRelayed.push_back(complete ? timer.nsecsElapsed() / 1e6 : -1);
    }
    const double plainMs = Median(plain);
    const double relayMs = Median(relayed);
    const double movieMs = Median(movieRelayed);
    // 4000 divided by milliseconds approximates MiB/s for 4 MiB: 20 ms gives 200.
    std::printf("4 MiB over plain TCP: %.1f ms (%.0f MiB/s)\n", plainMs, 4000 / plainMs);
    std::printf(
        "4 MiB through the relay (WebSocket client): %.1f ms (%.0f MiB/s), "
        "ratio relay/plain: %.2f\n",
        relayMs, 4000 / relayMs, relayMs / plainMs);
    std::printf(
        "4 MiB fetched by the movie through the relay: %.1f ms (%.0f MiB/s), "
        "ratio movie/plain: %.2f\n",
        movieMs, 4000 / movieMs, movieMs / plainMs);

    // Measured after all transfers, while the control still runs.
    const auto [rss, pss] = PageProcessMemoryMiB();
    std::printf("page processes: RSS %.0f MiB, PSS %.0f MiB\n", rss, pss);
    delete flash;
    return 0;
}

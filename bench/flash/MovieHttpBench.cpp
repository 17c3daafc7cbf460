// A 16 MiB HTTP load from a loopback server: by curl (the command-line tool), by the host's
// transfer thread alone, and by the movie through the whole path (player page, host, transfer
// thread, the page's scheme), alternating, with the medians and the ratios to curl.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

#include "moviehttp/MovieHttpTransfers.h"
#include "player/CShockwaveFlash.h"
#include "player/FlashMemoryStream.h"
#include "player/FlashPlayerScheme.h"
#include "player/MovieLoading.h"
#include "support/Log.h"

namespace {

// Used both for the rate and for the host transfer's byte check.
constexpr double LoadMiB = 16;

// As in the other benches, but with 120 s by default for the larger load.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 120000) {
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

int LogToStderr(int level, const wchar_t* text, int) {
    std::fprintf(stderr, "log %d: %ls\n", level, text);
    return 0;
}

// Sorts a copy and takes the upper middle for an even count: {3,1,4,2} gives 3. An empty set gives
// 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs curl through the shell, which prints only time_total in seconds; the result is converted to
// ms, and -1 is returned if the pipe cannot open.
double CurlMs(const std::string& url) {
    const std::string command = "curl -s -o /dev/null -w '%{time_total}' '" + url + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    double seconds = -1;
    if (std::fscanf(pipe, "%lf", &seconds) != 1) {
        seconds = -1;
    }
    pclose(pipe);
    return seconds * 1000;
}

// The pipe's callback sets notice under the lock and wakes the waiter. The flag keeps a notice
// raised before the wait from being lost. Each wake drains all readable bytes until Read returns
// 0, and the loop ends once the pipe reports Drained. The time includes making the pipe and
// submitting.
double HostOnlyMs(game::MovieHttpTransfers& transfers, const std::string& url, size_t& bytes) {
    std::mutex lock;
    std::condition_variable changed;
    bool notice = false;
    QElapsedTimer timer;
    timer.start();
    auto pipe = transfers.MakePipe([&] {
        std::lock_guard guard(lock);
        notice = true;
        changed.notify_all();
    });
    transfers.Submit({"GET", url, {}, {}}, pipe);
    // Reads in 1 MiB pieces.
    std::vector<char> buffer(1024 * 1024);
    bytes = 0;
    while (!pipe->Drained()) {
        {
            std::unique_lock guard(lock);
            changed.wait(guard, [&] { return notice; });
            notice = false;
        }
        pipe->TakeNotice();
        while (const size_t read = pipe->Read(buffer.data(), buffer.size())) {
            bytes += read;
        }
    }
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: movie_http_bench MOVIE.swf URL [ROUNDS]\n");
        return 2;
    }
    const std::string url = argv[2];
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    hoplib::SetLogSink(LogToStderr);
    game::PrepareFlashPlayer();
    QApplication app(argc, argv);
    QFile movieFile(argv[1]);
    if (!movieFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray movie = movieFile.readAll();

    QStringList calls;
    QWidget window;
    window.resize(400, 300);
    auto* flash = new game::CShockwaveFlash();
    if (!flash->Create("flash", QRect(0, 0, 400, 300), &window, 170)) {
        std::fprintf(stderr, "no player files\n");
        return 1;
    }
    QObject::connect(flash, &game::CShockwaveFlash::FlashCall,
                     [&](const QString& request) { calls.push_back(request); });
    flash->AllowGameHttpHosts({url}, 0);
    window.show();
    game::FlashMemoryStream stream(reinterpret_cast<const unsigned char*>(movie.constData()),
                                   static_cast<uint32_t>(movie.size()));
    game::LoadFromStream(flash, stream);
    if (!WaitFor([&] { return !calls.isEmpty(); })) {
        std::fprintf(stderr, "the movie never called\n");
        return 1;
    }

    // A transfers instance of its own, allowed only the game address, so the host-only figure
    // skips the player.
    std::unique_ptr<game::MovieHttpTransfers> transfers = game::MovieHttpTransfers::Create();
    game::HttpHostRules rules;
    rules.AddGameAddress(url);
    transfers->SetRules(rules);

    std::vector<double> curl;
    std::vector<double> host;
    std::vector<double> movieLoads;
    for (int i = 0; i < rounds; ++i) {
        curl.push_back(CurlMs(url));
        size_t bytes = 0;
        host.push_back(HostOnlyMs(*transfers, url, bytes));
        // 16 × 1024 × 1024 = 16777216 bytes expected; a mismatch is only reported, and the time is
        // kept.
        if (bytes != static_cast<size_t>(LoadMiB * 1024 * 1024)) {
            std::fprintf(stderr, "host transfer: %zu bytes\n", bytes);
        }
        calls.clear();
        QElapsedTimer timer;
        timer.start();
        flash->CallFunction(QString("<invoke name=\"TestLoad\"><arguments><string>%1</string>"
                                    "</arguments></invoke>")
                                .arg(QString::fromStdString(url))
                                .toStdWString());
        WaitFor([&] { return !calls.isEmpty(); });
        // Complete only if the movie's first call mentions "loaded" and "16777216".
        const bool complete = calls.value(0).contains("loaded") &&
                              calls.value(0).contains(QString::number(16 * 1024 * 1024));
        if (!complete) {
            std::fprintf(stderr, "movie load: %s\n", calls.value(0).toUtf8().constData());
        }
        movieLoads.push_back(complete ? timer.nsecsElapsed() / 1e6 : -1);
    }
    const double curlMs = Median(curl);
    const double hostMs = Median(host);
    const double movieMs = Median(movieLoads);
    // 16 × 1000 divided by ms: 80 ms gives 200 MiB/s.
    std::printf("16 MiB by curl: %.1f ms (%.0f MiB/s)\n", curlMs, LoadMiB * 1000 / curlMs);
    // curl's time over this one, so a value above 1 means faster than curl.
    std::printf("16 MiB by the host's transfer thread: %.1f ms (%.0f MiB/s), %.2f of curl's\n",
                hostMs, LoadMiB * 1000 / hostMs, curlMs / hostMs);
    std::printf(
        "16 MiB loaded by the movie through the host: %.1f ms (%.0f MiB/s), %.2f of curl's\n",
        movieMs, LoadMiB * 1000 / movieMs, curlMs / movieMs);
    std::printf("(median of %d rounds each, alternating)\n", rounds);
    delete flash;
    return 0;
}

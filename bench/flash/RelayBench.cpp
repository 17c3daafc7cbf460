// The socket relay's throughput without a player: 4 MiB fetched over plain TCP and through the
// relay by a WebSocket client on another thread, and through a bare TCP copier, alternating,
// several rounds; prints the medians.
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "RelayFetch.h"
#include "player/SocketRelay.h"

using namespace relaybench;

int main(int argc, char** argv) {
    // 20 rounds by default, never less than 1.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QCoreApplication app(argc, argv);
    BulkServer bulk;
    game::SocketRelay relay;
    if (!relay.Listen()) {
        std::fprintf(stderr, "the relay cannot listen\n");
        return 1;
    }
    relay.AllowPort(bulk.Port());
    const QString address = relay.ProxyAddress("127.0.0.1", bulk.Port());
    // Copies from the bulk server, giving a plain relay to compare against.
    CopyingProxy proxy(bulk.Port());
    std::vector<double> plain;
    std::vector<double> relayed;
    std::vector<double> copied;
    double plainClientCpuMs = 0;
    double relayClientCpuMs = 0;
    double copiedClientCpuMs = 0;
    // Baselines for the named threads' CPU times; the differences after the loop are what the
    // rounds cost. Each sum covers every thread with that name.
    const double relayCpuStartMs = ThreadCpuMs("flash-relay");
    const double copierCpuStartMs = ThreadCpuMs(CopyingProxyThreadName);
    // All three forms in each round, one after another, so machine load hits them alike.
    for (int i = 0; i < rounds; ++i) {
        plain.push_back(
            OnClientThread([&] { return PlainTcpFetchMs(bulk.Port()); }, plainClientCpuMs));
        relayed.push_back(OnClientThread([&] { return RelayFetchMs(address); }, relayClientCpuMs));
        copied.push_back(
            OnClientThread([&] { return PlainTcpFetchMs(proxy.Port()); }, copiedClientCpuMs));
    }
    const double relayCpuMs = ThreadCpuMs("flash-relay") - relayCpuStartMs;
    const double copierCpuMs = ThreadCpuMs(CopyingProxyThreadName) - copierCpuStartMs;
    // Counts the -1 entries; any short fetch ends the run with 1 before any median is printed.
    const auto shorts = [](const std::vector<double>& times) {
        return std::count(times.begin(), times.end(), -1);
    };
    if (shorts(plain) + shorts(relayed) + shorts(copied) > 0) {
        std::fprintf(stderr, "a fetch came out short\n");
        return 1;
    }
    const double plainMs = Median(plain);
    const double relayMs = Median(relayed);
    std::printf("4 MiB over plain TCP: median %.2f ms, min %.2f (%d rounds)\n", plainMs,
                *std::min_element(plain.begin(), plain.end()), rounds);
    std::printf(
        "4 MiB through the relay (WebSocket client): median %.2f ms, min %.2f, ratio "
        "relay/plain %.2f\n",
        relayMs, *std::min_element(relayed.begin(), relayed.end()), relayMs / plainMs);
    const double copiedMs = Median(copied);
    std::printf(
        "4 MiB through a bare TCP copier (the floor for any relay here): median %.2f ms, "
        "min %.2f, ratio copier/plain %.2f\n",
        copiedMs, *std::min_element(copied.begin(), copied.end()), copiedMs / plainMs);
    // Totals divided by rounds give the CPU per fetch.
    std::printf(
        "CPU per 4 MiB: relay thread %.2f ms, bare copier %.2f ms; client over plain TCP %.2f ms, "
        "WebSocket client %.2f ms, client behind the copier %.2f ms\n",
        relayCpuMs / rounds, copierCpuMs / rounds, plainClientCpuMs / rounds,
        relayClientCpuMs / rounds, copiedClientCpuMs / rounds);
    return 0;
}

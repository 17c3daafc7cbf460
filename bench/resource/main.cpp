// resource-load: the load generator of the resource-service benchmark. Asks a server on loopback
// for the files of a list, over the game client protocol or HTTP/1.1 keep-alive, and prints
// requests per second and latency percentiles. With --burst N it opens N connections at once and
// times until all are greeted; with --storm N it connects and closes N times while a probe client
// measures its own connects.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ConnectLoad.h"
#include "LoadGenerator.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: resource-load --protocol session|http --port P --files LIST\n"
                 "                     [--connections C] [--warmup-ms W] [--duration-ms D]\n"
                 "                     [--max-requests N] [--label NAME]\n"
                 "       resource-load --port P --burst N\n"
                 "       resource-load --port P --storm N [--duration-ms D]\n"
                 "LIST holds one \"name size\" line per file.\n");
    // Every usage error exits with status 2.
    return 2;
}

// Nearest-rank percentile: ceil(fraction × n) minus one, clamped into range. With 7 samples and
// 0.5, ceil(3.5) is 4, giving sorted[3], the middle one; an empty list gives 0.
double Percentile(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) {
        return 0;
    }
    size_t index = static_cast<size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size() - 1, index == 0 ? 0 : index - 1)];
}

// Each line holds a name and a size separated by whitespace; lines that don't parse are skipped.
// False only when nothing was read, which includes a path that cannot be opened.
bool ReadFileList(const std::string& path, std::vector<bench::BenchFile>& files) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        bench::BenchFile file;
        if (fields >> file.name >> file.size) {
            files.push_back(file);
        }
    }
    return !files.empty();
}

constexpr int BurstTimeoutMs = 30000;
constexpr int ProbeIntervalMs = 10;

// Exit status 1 when any burst connection failed or was still unanswered at the timeout.
int RunBurst(int port, int count) {
    bench::BurstResult result = bench::RunConnectBurst(port, count, BurstTimeoutMs);
    std::printf("burst: connections %d answered %d failed %d all answered in %.3f s\n", count,
                result.answered, result.failed, result.seconds);
    return result.failed == 0 ? 0 : 1;
}

int RunStorm(int port, uint64_t count, int durationMs) {
    bench::StormResult result = bench::RunConnectStorm(port, count, durationMs, ProbeIntervalMs);
    // An empty list prints as 0 instead of reading past its end.
    auto max = [](const std::vector<double>& sorted) { return sorted.empty() ? 0 : sorted.back(); };
    std::printf(
        "storm: connect-close %llu probes %zu failed %d; probe connect p50 %.3f ms p99 %.3f ms "
        "max %.3f ms; greeting p50 %.3f ms p99 %.3f ms max %.3f ms\n",
        static_cast<unsigned long long>(result.stormConnects), result.probeConnectUs.size(),
        result.probeFailures, Percentile(result.probeConnectUs, 0.50) / 1000,
        Percentile(result.probeConnectUs, 0.99) / 1000, max(result.probeConnectUs) / 1000,
        Percentile(result.probeGreetingUs, 0.50) / 1000,
        Percentile(result.probeGreetingUs, 0.99) / 1000, max(result.probeGreetingUs) / 1000);
    // Exit status 1 when any probe failed to connect or to receive the greeting.
    return result.probeFailures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    bench::LoadSettings settings;
    std::string listPath;
    std::string label = "target";
    int burst = 0;
    uint64_t storm = 0;
    // Flags are read in pairs; a flag left without a value makes argc even, which leads to usage
    // below, as do an unknown flag and a --protocol other than session or http.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        std::string value = argv[i + 1];
        if (flag == "--protocol" && (value == "session" || value == "http")) {
            settings.protocol = value == "http" ? bench::Protocol::Http : bench::Protocol::Session;
        } else if (flag == "--port") {
            settings.port = std::atoi(value.c_str());
        } else if (flag == "--files") {
            listPath = value;
        } else if (flag == "--connections") {
            settings.connections = std::max(1, std::atoi(value.c_str()));
        } else if (flag == "--warmup-ms") {
            settings.warmupMs = std::atoi(value.c_str());
        } else if (flag == "--duration-ms") {
            settings.durationMs = std::atoi(value.c_str());
        } else if (flag == "--max-requests") {
            settings.maxRequests = std::strtoull(value.c_str(), nullptr, 10);
        } else if (flag == "--burst") {
            burst = std::atoi(value.c_str());
        } else if (flag == "--storm") {
            storm = std::strtoull(value.c_str(), nullptr, 10);
        } else if (flag == "--label") {
            label = value;
        } else {
            return Usage();
        }
    }
    // Burst wins over storm when both are given; neither mode needs a file list or a protocol.
    if (argc % 2 == 1 && settings.port > 0 && burst > 0) {
        return RunBurst(settings.port, burst);
    }
    if (argc % 2 == 1 && settings.port > 0 && storm > 0) {
        return RunStorm(settings.port, storm, settings.durationMs);
    }
    std::vector<bench::BenchFile> files;
    // Load mode needs a positive port and a list with at least one readable line.
    if (argc % 2 == 0 || settings.port <= 0 || !ReadFileList(listPath, files)) {
        return Usage();
    }
    bench::LoadResult result = bench::RunLoad(settings, files);
    double rate = result.seconds > 0 ? static_cast<double>(result.requests) / result.seconds : 0;
    std::printf(
        "%s: requests/s %.1f p50 %.3f ms p90 %.3f ms p99 %.3f ms requests %llu errors %llu\n",
        label.c_str(), rate, Percentile(result.latenciesUs, 0.50) / 1000,
        Percentile(result.latenciesUs, 0.90) / 1000, Percentile(result.latenciesUs, 0.99) / 1000,
        static_cast<unsigned long long>(result.requests),
        static_cast<unsigned long long>(result.errors));
    // Success needs both zero errors and at least one measured request, so a run that measured
    // nothing exits 1.
    return result.errors == 0 && result.requests > 0 ? 0 : 1;
}

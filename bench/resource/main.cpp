// resource-load: the load generator of the resource-service benchmark. Asks a server on loopback
// for the files of a list, over the game client protocol or HTTP/1.1 keep-alive, and prints
// requests per second and latency percentiles.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LoadGenerator.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: resource-load --protocol session|http --port P --files LIST\n"
                 "                     [--connections C] [--warmup-ms W] [--duration-ms D]\n"
                 "                     [--max-requests N] [--label NAME]\n"
                 "LIST holds one \"name size\" line per file.\n");
    return 2;
}

double Percentile(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) {
        return 0;
    }
    size_t index = static_cast<size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size() - 1, index == 0 ? 0 : index - 1)];
}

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

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    bench::LoadSettings settings;
    std::string listPath;
    std::string label = "target";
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
        } else if (flag == "--label") {
            label = value;
        } else {
            return Usage();
        }
    }
    std::vector<bench::BenchFile> files;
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
    return result.errors == 0 && result.requests > 0 ? 0 : 1;
}

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

enum class Protocol { Session, Http };

struct BenchFile {
    std::string name;
    size_t size = 0;
};

struct LoadSettings {
    Protocol protocol = Protocol::Session;
    int port = 0;
    int connections = 16;
    int warmupMs = 1000;
    int durationMs = 5000;
    uint64_t maxRequests = 2000000;
};

struct LoadResult {
    uint64_t requests = 0;
    uint64_t errors = 0;
    double seconds = 0;
    // Latencies of the measured requests, in microseconds, sorted.
    std::vector<double> latenciesUs;
};

// Closed-loop load on loopback: every connection keeps one request outstanding and sends the next
// as soon as the answer is whole and checked. The same loop drives both protocols.
LoadResult RunLoad(const LoadSettings& settings, const std::vector<BenchFile>& files);

}  // namespace bench

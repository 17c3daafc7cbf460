#pragma once

#include <cstdint>
#include <vector>

namespace bench {

struct BurstResult {
    int answered = 0;
    int failed = 0;
    // From the first connect to the last greeting.
    double seconds = 0;
};

// Opens count connections to a session server on loopback at once, sends the client tag on each
// as soon as it is connected and waits (at most timeoutMs) until every greeting has arrived.
BurstResult RunConnectBurst(int port, int count, int timeoutMs);

struct StormResult {
    uint64_t stormConnects = 0;
    int probeFailures = 0;
    // Microseconds, sorted: connect alone, and connect plus greeting, of the probe client.
    std::vector<double> probeConnectUs;
    std::vector<double> probeGreetingUs;
};

// One thread connects and closes at once, over and over (at most stormConnects times, at most
// durationMs); meanwhile a probe client connects every probeIntervalMs, sends the client tag and
// waits for the greeting.
StormResult RunConnectStorm(int port, uint64_t stormConnects, int durationMs, int probeIntervalMs);

}  // namespace bench

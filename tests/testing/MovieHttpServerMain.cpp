// The movie web host as a program, for the shell tests and the benchmark:
//   movie-http-server ADDRESS PORT [--policy all|none|only-site|garbage|huge]
// Prints "port N" once listening (PORT 0: any), then each event as a line. A line "release" on
// standard input lets one held request answer; the server ends when its standard input closes.
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "testing/MovieHttpServer.h"

namespace {

constexpr int EventPollMs = 100;

}  // namespace

int main(int argc, char** argv) {
    const bool withPolicy = argc == 5 && std::string(argv[3]) == "--policy";
    if (argc != 3 && !withPolicy) {
        std::cerr
            << "usage: movie-http-server ADDRESS PORT [--policy all|none|only-site|garbage|huge]\n";
        return 2;
    }
    testsupport::MovieHttpServer server(argv[1], withPolicy ? argv[4] : "none", std::atoi(argv[2]));
    if (!server.Running()) {
        std::cerr << "movie-http-server: cannot listen on " << argv[1] << ":" << argv[2] << "\n";
        return 1;
    }
    std::cout << "port " << server.Port() << std::endl;
    std::atomic<bool> inputClosed{false};
    std::thread printer([&] {
        while (!inputClosed) {
            const std::string event = server.NextLine(EventPollMs);
            if (!event.empty()) {
                std::cout << event << std::endl;
            }
        }
    });
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "release") {
            server.Release();
        }
    }
    inputClosed = true;
    printer.join();
    return 0;
}

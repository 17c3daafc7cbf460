// Fetches every URL listed in a file through CCurlHttpClient and prints the wall time.
// Usage: http_bench_driver URL_LIST_FILE
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "http/CCurlHttpClient.h"
#include "http/CCurlHttpResponse.h"

namespace {

struct Counter {
    size_t m_done = 0;
    size_t m_failed = 0;
    size_t m_bytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s URL_LIST_FILE\n", argv[0]);
        return 2;
    }
    std::vector<std::string> urls;
    std::ifstream list(argv[1]);
    for (std::string line; std::getline(list, line);) {
        if (!line.empty()) {
            urls.push_back(line);
        }
    }

    auto started = std::chrono::steady_clock::now();
    auto client = http::CCurlHttpClient::Create();
    if (!client || !client->Start()) {
        std::fprintf(stderr, "the HTTP client could not be started\n");
        return 1;
    }
    std::mutex lock;
    std::condition_variable landed;
    Counter counter;
    for (const std::string& url : urls) {
        auto request = std::make_unique<http::CCurlHttpRequest>();
        request->m_method = http::HttpMethodGet;
        request->m_url = url;
        // Without a delivery the completion counts on the transfer thread.
        request->m_completion = [&](const http::CCurlHttpResponse& response) {
            {
                std::lock_guard hold(lock);
                ++counter.m_done;
                counter.m_failed += response.m_success ? 0 : 1;
                counter.m_bytes += response.m_body.size();
            }
            landed.notify_one();
        };
        client->Submit(request);
    }
    {
        std::unique_lock hold(lock);
        landed.wait(hold, [&] { return counter.m_done >= urls.size(); });
    }
    double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    client->Stop();
    std::printf("requests %zu failed %zu bytes %zu ms %.1f\n", counter.m_done, counter.m_failed,
                counter.m_bytes, elapsedMs);
    return counter.m_failed == 0 ? 0 : 1;
}

#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/LoopbackListener.h"

namespace service::testing {

// A small HTTP/1.1 server on an ephemeral loopback port that serves the files below a folder
// (404 for anything else) and records every path asked for.
class ContentServer {
public:
    explicit ContentServer(std::filesystem::path root);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    int Port() const { return m_listener.Port(); }
    // "http://127.0.0.1:PORT/"
    std::string BaseUrl() const;
    std::vector<std::string> RequestedPaths();
    // Every request head received, up to its empty line.
    std::vector<std::string> RequestHeads();
    // While held, requests are recorded but their answers wait until Release.
    void Hold();
    void Release();

private:
    void AcceptLoop();
    void Serve(int connection);
    std::string Answer(const std::string& head);

    std::filesystem::path m_root;
    testsupport::LoopbackListener m_listener;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptThread;
    std::mutex m_lock;
    std::condition_variable m_released;
    bool m_held = false;
    std::vector<std::thread> m_connectionThreads;
    std::vector<std::string> m_requested;
    std::vector<std::string> m_heads;
};

}  // namespace service::testing

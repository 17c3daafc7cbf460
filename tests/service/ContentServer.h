#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testing/HttpTestServer.h"

namespace service::testing {

// A content server on an ephemeral loopback port that serves the files below a folder (404 for
// anything else) and records every path asked for.
class ContentServer {
public:
    explicit ContentServer(std::filesystem::path root);

    int Port() const { return m_server.Port(); }
    // "http://127.0.0.1:PORT/"
    std::string BaseUrl() const { return m_server.Url("/"); }
    std::vector<std::string> RequestedPaths();
    // Every request head received, up to its empty line.
    std::vector<std::string> RequestHeads();
    // While held, requests are recorded but their answers wait until Release.
    void Hold() { m_server.Hold(); }
    void Release() { m_server.Release(); }

private:
    std::filesystem::path m_root;
    testsupport::HttpTestServer m_server;
};

}  // namespace service::testing

#pragma once

#include <filesystem>
#include <string>

#include "testing/HttpTestServer.h"

namespace testsupport {

// A folder served over HTTP on a loopback port (the one given, else an ephemeral one), as a web
// server serves a site: a folder's address ends in '/' and shows its index.html, every answer
// says "Cache-Control: no-store", and paths under /echo/ answer 200 with a small page whatever
// the rest says.
class StaticSiteServer {
public:
    explicit StaticSiteServer(const std::string& folder, int port = 0);

    bool Running() const { return m_server.Running(); }
    int Port() const { return m_server.Port(); }
    std::string Url(const std::string& path) const { return m_server.Url(path); }
    // The target of the next GET; empty when none came within the timeout.
    std::string NextGet(int timeoutMs = 15000);

private:
    void ServeFile(const HttpRequest& request, HttpReply& reply) const;

    std::filesystem::path m_folder;
    HttpTestServer m_server;
};

}  // namespace testsupport

#pragma once

#include <string>

#include "testing/ChildProcess.h"

namespace testsupport {

// A folder served over HTTP on a loopback port (the one given, else an ephemeral one) by
// static_site_server.py, in a child process that ends with this object. Every GET it answers is
// reported as a line "get PATH".
class StaticSiteServer {
public:
    explicit StaticSiteServer(const std::string& folder, int port = 0);

    bool Running() const { return m_port != 0; }
    int Port() const { return m_port; }
    std::string Url(const std::string& path) const;
    // The path of the next GET answered; empty when none came within the timeout.
    std::string NextGet(int timeoutMs = 15000);

private:
    ChildProcess m_server;
    int m_port = 0;
};

}  // namespace testsupport

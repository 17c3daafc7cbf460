#pragma once

#include <chrono>
#include <string>

#include "testing/ChildProcess.h"

// The local test server (http_test_server.py) in a child process: it listens on an ephemeral
// loopback port, reports held requests as lines and takes release commands.
class TestHttpServer {
public:
    TestHttpServer();

    bool Running() const { return m_port != 0; }
    std::string Url(const std::string& path) const;

    // Next line the server printed; empty when none came within the timeout.
    std::string NextEvent(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    void Send(const std::string& command) { m_server.WriteLine(command); }

private:
    // Closing its input at destruction ends the server.
    testsupport::ChildProcess m_server;
    int m_port = 0;
};

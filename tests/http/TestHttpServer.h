#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

// The local test server (http_test_server.py) in a child process: it listens on an ephemeral
// loopback port, reports held requests as lines and takes release commands.
class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool Running() const { return m_port != 0; }
    std::string Url(const std::string& path) const;

    // Next line the server printed; empty when none came within the timeout.
    std::string NextEvent(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    void Send(const std::string& command);

private:
    pid_t m_pid = -1;
    int m_toServer = -1;
    int m_fromServer = -1;
    int m_port = 0;
    std::string m_buffered;
};

#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "testing/HttpTestServer.h"

// The HTTP client tests' server on an ephemeral loopback port. Paths:
//   /bytes/N           200 with N bytes, byte i = i % 251
//   /status/CODE       that status with the body "error page CODE"
//   /redirect/REST     302 to /REST
//   /goto/ADDRESS      302 to ADDRESS
//   /hold/ID           reports "held ID CONCURRENT", then waits for a release
//   /drop              closes the connection without an answer
//   /headers           200 with the request's header lines as body
//   POST any path      200 with the request body
class TestHttpServer {
public:
    TestHttpServer();
    ~TestHttpServer();

    bool Running() const { return m_server.Running(); }
    std::string Url(const std::string& path) const { return m_server.Url(path); }

    // Next event the server reported; empty when none came within the timeout.
    std::string NextEvent(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // "release N" lets N held requests answer, "release all" every held request from now on.
    void Send(const std::string& command);

private:
    void Answer(const testsupport::HttpRequest& request, testsupport::HttpReply& reply);
    void Hold(const std::string& id);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::string> m_events;
    int m_permits = 0;
    int m_held = 0;
    bool m_releaseAll = false;
    bool m_closing = false;
    // Last, so that it stops (and its held requests end) while the state above still exists.
    testsupport::HttpTestServer m_server;
};

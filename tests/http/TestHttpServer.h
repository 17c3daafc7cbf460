#pragma once

#include <chrono>
#include <string>

#include "testing/HttpTestServer.h"
#include "testing/RequestGate.h"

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
    std::string NextEvent(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        return m_gate.NextEvent(static_cast<int>(timeout.count()));
    }
    // "release N" lets N held requests answer, "release all" every held request from now on.
    void Send(const std::string& command);

private:
    void Answer(const testsupport::HttpRequest& request, testsupport::HttpReply& reply);

    testsupport::RequestGate m_gate;
    // After the gate, so that it stops (its held requests answered) while the gate exists.
    testsupport::HttpTestServer m_server;
};

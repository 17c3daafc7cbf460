#pragma once

#include <string>
#include <vector>

#include "testing/HttpTestServer.h"
#include "testing/RequestGate.h"

namespace testsupport {

// Byte i of the bodies the movie web host sends: (i * 7 + (i >> 8)) & 255.
std::string MovieHttpPattern(size_t size);

// A web host for the movie's HTTP loads on a loopback address of its own, so that each server is
// an origin of its own, with its policy file: all allows every domain, only-site names one site,
// garbage is no XML, huge is over 64 KiB, none answers 404. Its events are the lines
// "METHOD TARGET" of each request and "held ID CONCURRENT". Paths:
//   GET /bytes/N                      N bytes of MovieHttpPattern, as application/octet-stream
//   GET /status/CODE                  that status with the body "page CODE"
//   GET|POST /redirect/CODE?ADDRESS   CODE (301, 302, 303, 307, 308) to ADDRESS
//   GET /headers                      the request's header lines as the body
//   GET /hold/ID                      answers once released
//   POST /echo                        the body with its content type; "X-Echo-Method" names the
//                                     method
class MovieHttpServer {
public:
    MovieHttpServer(const std::string& address, const std::string& policy, int port = 0);
    ~MovieHttpServer();

    bool Running() const { return m_server.Running(); }
    int Port() const { return m_server.Port(); }
    std::string Url(const std::string& path) const { return m_server.Url(path); }
    // Request lines seen so far ("GET /path").
    std::vector<std::string> Requests();
    // The next event; empty when none came within the timeout.
    std::string NextLine(int timeoutMs = 20000) { return m_gate.NextEvent(timeoutMs); }
    // Lets one held request answer.
    void Release() { m_gate.Release(1); }

private:
    void Answer(const HttpRequest& request, HttpReply& reply);

    std::string m_policy;
    RequestGate m_gate;
    HttpTestServer m_server;
};

}  // namespace testsupport

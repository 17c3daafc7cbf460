#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "testing/HttpTestServer.h"

namespace service::testing {

// A content server on an ephemeral loopback port that misbehaves on request. The first path
// segment picks the answer:
//   /ok/NAME     200 with the bytes put for that path (404 when none), after the answer delay
//   /404/NAME    404 with an error page;  /500/NAME  500 with an error page
//   /short/NAME  announces the bytes put for the path, sends half of them and closes
//   /slow/NAME   answers like /ok after the slow delay (or not at all when the server stops first)
// Every answer closes its connection.
class FaultContentServer {
public:
    static constexpr const char* ErrorPage = "<html>error page</html>";

    FaultContentServer();

    int Port() const { return m_server.Port(); }
    // "http://127.0.0.1:PORT/"
    std::string BaseUrl() const { return m_server.Url("/"); }
    // path is without the leading '/', e.g. "ok/a.swf".
    void Put(const std::string& path, std::string bytes);
    void SetAnswerDelayMs(int delayMs) { m_answerDelayMs = delayMs; }
    void SetSlowDelayMs(int delayMs) { m_slowDelayMs = delayMs; }
    // How many times the path was asked for.
    int Requests(const std::string& path);

private:
    void Answer(const std::string& path, testsupport::HttpReply& reply);

    std::atomic<int> m_answerDelayMs{0};
    std::atomic<int> m_slowDelayMs{0};
    std::mutex m_lock;
    std::map<std::string, std::string> m_files;
    testsupport::HttpTestServer m_server;
};

// A loopback address where nothing listens: the port was bound, then released.
std::string RefusingBaseUrl();

}  // namespace service::testing

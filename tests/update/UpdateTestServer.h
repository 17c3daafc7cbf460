#pragma once

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testing/HttpTestServer.h"

namespace updatetest {

// The game, content and update server of the update window tests, on an ephemeral loopback port.
// Files come from the folder root (root/cdn/... as /cdn/..., root/update/... as /update/...),
// typed by their extension; /serverinfo.xml answers the server information with the
// connectPort of the request in flashVars. Commands (Send):
//   serverinfo ok|down|noroot|noasyn   answer normally, with 503, without "root", without "asynUrl"
//   serverinfo notfound|garbage|deep   answer 404, bytes that are not XML, 200000 nested elements
//   file NAME ok|404|short|torn|slow   /cdn/NAME answered normally, with 404, cut short after its
//                                      Content-Length promised more, cut short without one, or
//                                      at about 2.5 MB/s
//   file NAME short1                   cut short like "short" once, then answered normally
//   ranges on|off                      files answer Range (with If-Range naming their ETag) with
//                                      206, or ignore it (always 200); on at start
//   hold PATH | release PATH           requests for PATH wait until it is released
class UpdateTestServer {
public:
    explicit UpdateTestServer(const std::filesystem::path& root);
    ~UpdateTestServer();

    int Port() const { return m_server.Port(); }
    std::string Url(const std::string& path) const { return m_server.Url(path); }
    void Send(const std::string& command);
    // Every request so far after waiting waitMs for late ones: the milliseconds of a monotonic
    // clock when it came and its target, followed by " range=RANGE" when it asked for a range.
    std::vector<std::pair<long, std::string>> Requests(int waitMs = 0);

private:
    void Answer(const testsupport::HttpRequest& request, testsupport::HttpReply& reply);
    void AnswerServerInfo(const testsupport::HttpRequest& request, testsupport::HttpReply& reply);
    void AnswerFile(const testsupport::HttpRequest& request, testsupport::HttpReply& reply);
    // The file fault for the path, a one-time fault turned into its lasting form.
    std::string TakeFault(const std::string& path);

    std::filesystem::path m_root;
    std::mutex m_lock;
    std::condition_variable m_released;
    std::string m_serverInfo = "ok";
    std::map<std::string, std::string> m_fileFaults;
    std::set<std::string> m_held;
    bool m_ranges = true;
    bool m_closing = false;
    // Last, so that it stops while the state above still exists.
    testsupport::HttpTestServer m_server;
};

}  // namespace updatetest

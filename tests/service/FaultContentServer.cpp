/*
 * Implements the misbehaving server declared in its header. One route on "/" marks every reply to
 * close its connection, then Answer picks the behaviour from the first path segment. Put stores
 * bodies under m_lock from the test thread, while the server thread reads them. Requests counts
 * the recorded requests whose target is that path. RefusingBaseUrl builds an address from a port
 * that was just released.
 */
#include "FaultContentServer.h"

namespace service::testing {

FaultContentServer::FaultContentServer() {
    m_server.Route("/",
                   [this](const testsupport::HttpRequest& request, testsupport::HttpReply& reply) {
                       // Close is set before any answer is chosen, so every branch below ends its
                       // connection.
                       reply.Close();
                       Answer(request.target.substr(1), reply);
                   });
}

void FaultContentServer::Put(const std::string& path, std::string bytes) {
    std::lock_guard hold(m_lock);
    m_files[path] = std::move(bytes);
}

int FaultContentServer::Requests(const std::string& path) {
    int count = 0;
    for (const testsupport::HttpRequest& request : m_server.Requests()) {
        // Recorded targets carry the leading slash that Put paths omit, hence the "/" prefix.
        count += request.target == "/" + path ? 1 : 0;
    }
    return count;
}

void FaultContentServer::Answer(const std::string& path, testsupport::HttpReply& reply) {
    // The text before the first slash, or the whole path when there is none: "short/level.swf"
    // gives "short".
    const std::string kind = path.substr(0, path.find('/'));
    bool known = false;
    std::string body;
    {
        // The body is copied under the lock and sent after it is released, so a slow answer never
        // blocks Put.
        std::lock_guard hold(m_lock);
        auto found = m_files.find(path);
        if (found != m_files.end()) {
            known = true;
            body = found->second;
        }
    }
    if (kind == "500") {
        reply.Send(500, ErrorPage);
    } else if (kind == "short" && known) {
        // The full size is announced but half is sent: 200000 bytes announce 200000 and deliver
        // 100000.
        reply.Send(200, body.substr(0, body.size() / 2), {}, static_cast<long long>(body.size()));
    } else if ((kind == "ok" || kind == "slow") && known) {
        const int delayMs = kind == "slow" ? m_slowDelayMs.load() : m_answerDelayMs.load();
        // Pause returns false when the server stops during the delay, and then nothing is sent.
        if (m_server.Pause(delayMs)) {
            reply.Send(200, body);
        }
    } else {
        reply.Send(404, ErrorPage);
    }
}

std::string RefusingBaseUrl() {
    // Nothing listens on the port once the listener is gone.
    const int port = testsupport::LoopbackListener().Port();
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

}  // namespace service::testing

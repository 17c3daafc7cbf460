#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/LoopbackListener.h"

namespace testsupport {

// One request as it arrived.
struct HttpRequest {
    std::string method;
    // Path and query as sent: "/a/b?c=1".
    std::string target;
    // The request line and the header lines, without the empty line that ends them.
    std::string head;
    std::string body;
    // When its first bytes came (for a connection's first request: when it was accepted).
    std::chrono::steady_clock::time_point arrived;

    // The target without its query.
    std::string Path() const;
    // The value of a header line (name without case), empty when there is none.
    std::string Header(const std::string& name) const;
    // The header lines as they came, each ended by "\n".
    std::string HeaderLines() const;
};

// The connection a handler answers on.
class HttpReply {
public:
    explicit HttpReply(int socket) : m_socket(socket) {}

    // A whole answer: the status line, each extra header line ("Name: value"), the length of the
    // body (or `announcedBytes` when given, for answers cut short), then the body.
    void Send(int status, const std::string& body, const std::vector<std::string>& headers = {},
              long long announcedBytes = -1);
    // Bytes as they are, for answers that break the rules.
    void SendRaw(const std::string& bytes);
    // The connection closes after this answer instead of waiting for the next request.
    void Close() { m_close = true; }
    bool Closing() const { return m_close; }

private:
    int m_socket;
    bool m_close = false;
};

using HttpHandler = std::function<void(const HttpRequest&, HttpReply&)>;

// "Content-Type: ..." for a file, by its extension, as a web server sends it.
std::string ContentTypeHeader(const std::filesystem::path& file);

// A scriptable HTTP/1.1 server for the tests, on a loopback address (127.0.0.1 unless another is
// given) at the given port (else an ephemeral one), a thread for each connection. Each request goes
// to the handler routed for the longest prefix of its path; without one it is answered 404. Every
// request is recorded.
class HttpTestServer {
public:
    explicit HttpTestServer(int port = 0, const std::string& address = "127.0.0.1");
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    void Route(const std::string& pathPrefix, HttpHandler handler);

    bool Running() const { return m_listener.Port() != 0; }
    int Port() const { return m_listener.Port(); }
    // "http://ADDRESS:PORT" + target.
    std::string Url(const std::string& target) const;

    // Every request received so far, in order.
    std::vector<HttpRequest> Requests();
    // The next request not yet taken; empty when none came within the timeout. (Not
    // "NextRequest": Xlib defines that name as a macro.)
    std::optional<HttpRequest> TakeRequest(int timeoutMs);

    // While held, requests are recorded but wait for Release before their handler runs.
    void Hold();
    void Release();
    // For handlers that answer late: waits delayMs, false when the server stopped meanwhile.
    bool Pause(int delayMs);

private:
    void AcceptLoop();
    void Serve(int connection, std::chrono::steady_clock::time_point connected);
    // False when the peer went away or the server stopped before a whole request came.
    bool ReadRequest(int connection, std::string& received, HttpRequest& request);
    bool WaitReadable(int socket);
    void Answer(const HttpRequest& request, HttpReply& reply);

    std::string m_address;
    LoopbackListener m_listener;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_held = false;
    std::map<std::string, HttpHandler> m_routes;
    std::vector<HttpRequest> m_requests;
    size_t m_taken = 0;
    std::vector<std::thread> m_connections;
    std::thread m_acceptThread;
};

}  // namespace testsupport

/*
 * Serves HTTP/1.1 for tests. An accept thread gives each connection its own thread, which reads
 * requests in turn, records each, and answers through the longest matching route or a 404. Tests
 * take recorded requests in order, can hold replies back, and handlers can wait with Pause. One
 * lock guards routes, requests and the hold and stop flags, and a condition variable wakes waiters
 * on every change.
 */
#include "testing/HttpTestServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>

namespace testsupport {
namespace {

constexpr int ListenBacklog = 128;
constexpr int PollSliceMs = 50;
constexpr size_t ReadChunkBytes = 4096;
constexpr char HeadEnd[] = "\r\n\r\n";

// An unlisted code still gets a well-formed status line with the word Status.
const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 416:
            return "Range Not Satisfiable";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// The header lookup is reused on a bare head. A missing or unreadable Content-Length gives 0, so
// such a request has no body.
size_t ContentLength(const std::string& head) {
    HttpRequest parsed;
    parsed.head = head;
    return static_cast<size_t>(std::strtoull(parsed.Header("Content-Length").c_str(), nullptr, 10));
}

}  // namespace

std::string ContentTypeHeader(const std::filesystem::path& file) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html"},        {".htm", "text/html"},
        {".css", "text/css"},          {".js", "text/javascript"},
        {".txt", "text/plain"},        {".xml", "text/xml"},
        {".png", "image/png"},         {".jpg", "image/jpeg"},
        {".gif", "image/gif"},         {".swf", "application/x-shockwave-flash"},
        {".json", "application/json"}, {".zip", "application/zip"}};
    // The lookup is case-sensitive, so "a.PNG" falls back to application/octet-stream.
    const auto found = types.find(file.extension().string());
    return "Content-Type: " + (found == types.end() ? "application/octet-stream" : found->second);
}

std::string HttpRequest::Path() const {
    return target.substr(0, target.find('?'));
}

// The search starts after the first line break, so the request line is never taken as a header.
// Names match case-insensitively, the first matching line wins, and only leading spaces are cut:
// "Range:  bytes=0-9" gives "bytes=0-9".
std::string HttpRequest::Header(const std::string& name) const {
    size_t line = head.find("\r\n");
    while (line != std::string::npos) {
        const size_t start = line + 2;
        // The head stops before the blank line, so its last line has no break and ends at the
        // head's size.
        const size_t end = std::min(head.find("\r\n", start), head.size());
        const size_t colon = head.find(':', start);
        if (colon < end && colon - start == name.size() &&
            strncasecmp(head.c_str() + start, name.c_str(), name.size()) == 0) {
            const size_t value = head.find_first_not_of(' ', colon + 1);
            return value < end ? head.substr(value, end - value) : std::string();
        }
        line = end < head.size() ? end : std::string::npos;
    }
    return {};
}

std::string HttpRequest::HeaderLines() const {
    std::string lines;
    for (size_t start = head.find("\r\n"); start != std::string::npos;) {
        start += 2;
        const size_t end = head.find("\r\n", start);
        lines += head.substr(start, end == std::string::npos ? end : end - start) + "\n";
        start = end;
    }
    return lines;
}

void HttpReply::Send(int status, const std::string& body, const std::vector<std::string>& headers,
                     long long announcedBytes) {
    std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    for (const std::string& header : headers) {
        answer += header + "\r\n";
    }
    // A non-negative announcedBytes replaces the body size, so the announced length can differ
    // from the bytes actually sent.
    const long long length =
        announcedBytes >= 0 ? announcedBytes : static_cast<long long>(body.size());
    answer += "Content-Length: " + std::to_string(length) + "\r\n";
    if (m_close) {
        answer += "Connection: close\r\n";
    }
    SendRaw(answer + "\r\n" + body);
}

void HttpReply::SendRaw(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t put =
            ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) {
            return;
        }
        sent += static_cast<size_t>(put);
    }
}

HttpTestServer::HttpTestServer(int port, const std::string& address)
    : m_address(address), m_listener(port, ListenBacklog, address) {
    // Without a listening socket no accept thread starts; the destructor's joinable check allows
    // for that.
    if (Running()) {
        m_acceptThread = std::thread(&HttpTestServer::AcceptLoop, this);
    }
}

HttpTestServer::~HttpTestServer() {
    {
        std::lock_guard hold(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    // The accept thread is joined first because AcceptLoop appends to m_connections and could
    // otherwise change the vector during the loop below.
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    for (std::thread& connection : m_connections) {
        connection.join();
    }
}

void HttpTestServer::Route(const std::string& pathPrefix, HttpHandler handler) {
    std::lock_guard hold(m_lock);
    m_routes[pathPrefix] = std::move(handler);
}

std::string HttpTestServer::Url(const std::string& target) const {
    return "http://" + m_address + ":" + std::to_string(Port()) + target;
}

std::vector<HttpRequest> HttpTestServer::Requests() {
    std::lock_guard hold(m_lock);
    return m_requests;
}

std::optional<HttpRequest> HttpTestServer::TakeRequest(int timeoutMs) {
    std::unique_lock hold(m_lock);
    // m_taken is a cursor into m_requests, so each request is taken once in arrival order, while
    // Requests still returns them all.
    if (!m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                            [this] { return m_taken < m_requests.size(); })) {
        return std::nullopt;
    }
    return m_requests[m_taken++];
}

void HttpTestServer::Hold() {
    std::lock_guard hold(m_lock);
    // While held, requests are still recorded and visible to TakeRequest, but their threads wait
    // before answering.
    m_held = true;
}

void HttpTestServer::Release() {
    {
        std::lock_guard hold(m_lock);
        m_held = false;
    }
    m_changed.notify_all();
}

bool HttpTestServer::Pause(int delayMs) {
    std::unique_lock hold(m_lock);
    // True after sleeping the full delay; false as soon as the server stops.
    return !m_changed.wait_for(hold, std::chrono::milliseconds(delayMs), [this] { return m_stop; });
}

bool HttpTestServer::WaitReadable(int socket) {
    for (;;) {
        {
            std::lock_guard hold(m_lock);
            if (m_stop) {
                return false;
            }
        }
        pollfd wait{socket, POLLIN, 0};
        // Short poll slices let the stop flag end the wait within 50 ms. A hang-up also counts as
        // readable and shows up as the next recv returning 0.
        if (::poll(&wait, 1, PollSliceMs) > 0) {
            return true;
        }
    }
}

void HttpTestServer::AcceptLoop() {
    while (WaitReadable(m_listener.Handle())) {
        const int connection = m_listener.Accept();
        if (connection >= 0) {
            std::lock_guard hold(m_lock);
            m_connections.emplace_back(&HttpTestServer::Serve, this, connection,
                                       std::chrono::steady_clock::now());
        }
    }
}

void HttpTestServer::Serve(int connection, std::chrono::steady_clock::time_point connected) {
    std::string received;
    HttpRequest request;
    // The first request began to arrive with its connection, before this thread ran.
    request.arrived = connected;
    // received carries bytes read past one request into the next round, so pipelined requests on a
    // connection are all served.
    while (ReadRequest(connection, received, request)) {
        {
            std::unique_lock hold(m_lock);
            m_requests.push_back(request);
            m_changed.notify_all();
            // The request is published and waiters are woken first. The thread then sleeps here
            // while Hold is on, unless the server stops.
            m_changed.wait(hold, [this] { return !m_held || m_stop; });
        }
        HttpReply reply(connection);
        Answer(request, reply);
        if (reply.Closing()) {
            break;
        }
        request = HttpRequest();
    }
    ::close(connection);
}

bool HttpTestServer::ReadRequest(int connection, std::string& received, HttpRequest& request) {
    char chunk[ReadChunkBytes];
    size_t headEnd = received.find(HeadEnd);
    while (headEnd == std::string::npos ||
           received.size() < headEnd + 4 + ContentLength(received.substr(0, headEnd))) {
        if (!WaitReadable(connection)) {
            return false;
        }
        // Arrival is stamped just before a new request's first bytes are read, unless the
        // connection time is already set. When leftover bytes already began the request, the stamp
        // is taken once it is complete.
        if (received.empty() && request.arrived == std::chrono::steady_clock::time_point()) {
            request.arrived = std::chrono::steady_clock::now();
        }
        const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return false;
        }
        received.append(chunk, static_cast<size_t>(got));
        headEnd = received.find(HeadEnd);
    }
    if (request.arrived == std::chrono::steady_clock::time_point()) {
        request.arrived = std::chrono::steady_clock::now();
    }
    request.head = received.substr(0, headEnd);
    const size_t bodyBytes = ContentLength(request.head);
    request.body = received.substr(headEnd + 4, bodyBytes);
    received.erase(0, headEnd + 4 + bodyBytes);
    const size_t methodEnd = request.head.find(' ');
    const size_t targetEnd = request.head.find(' ', methodEnd + 1);
    request.method = request.head.substr(0, methodEnd);
    // A head with fewer than two spaces gets an empty target. "GET /a?x=1 HTTP/1.1" gives method
    // GET and target /a?x=1, whose Path is /a.
    request.target = methodEnd == std::string::npos || targetEnd == std::string::npos
                         ? std::string()
                         : request.head.substr(methodEnd + 1, targetEnd - methodEnd - 1);
    return true;
}

void HttpTestServer::Answer(const HttpRequest& request, HttpReply& reply) {
    HttpHandler handler;
    {
        std::lock_guard hold(m_lock);
        const std::string path = request.Path();
        for (const auto& [prefix, routed] : m_routes) {
            // The map is ordered, so a longer prefix of the same path comes later and wins.
            if (path.compare(0, prefix.size(), prefix) == 0) {
                // Every matching prefix is a start of the same path: for /files/big/x,
                // "/files/big" wins over "/files", and an empty prefix matches every path.
                handler = routed;
            }
        }
    }
    // The handler was copied out under the lock, so it runs without m_lock and may call methods
    // that take it, such as Pause.
    if (handler) {
        handler(request, reply);
    } else {
        reply.Send(404, "not here", {"Content-Type: text/plain"});
    }
}

}  // namespace testsupport

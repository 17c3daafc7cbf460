#include "FaultContentServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace service::testing {
namespace {

constexpr int PollSliceMs = 50;

void SendAll(int socket, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t put = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) {
            return;
        }
        sent += static_cast<size_t>(put);
    }
}

// The request line's path, once the whole header has arrived; empty when the peer went away.
std::string ReadRequestPath(int socket) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd wait{socket, POLLIN, 0};
        if (::poll(&wait, 1, 10000) <= 0) {
            return "";
        }
        ssize_t got = ::recv(socket, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            return "";
        }
        request.append(buffer, static_cast<size_t>(got));
    }
    size_t start = request.find(' ');
    size_t end = request.find(' ', start + 1);
    if (start == std::string::npos || end == std::string::npos || request[start + 1] != '/') {
        return "";
    }
    return request.substr(start + 2, end - start - 2);
}

std::string Response(int status, const char* reason, const std::string& body, size_t announced) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Length: " + std::to_string(announced) + "\r\nConnection: close\r\n\r\n" +
           body;
}

}  // namespace

FaultContentServer::FaultContentServer() {
    if (m_listener.Port() != 0) {
        m_acceptThread = std::thread(&FaultContentServer::AcceptLoop, this);
    }
}

FaultContentServer::~FaultContentServer() {
    {
        std::lock_guard hold(m_lock);
        m_stop = true;
    }
    m_stopped.notify_all();
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    for (std::thread& connection : m_connections) {
        connection.join();
    }
}

std::string FaultContentServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_listener.Port()) + "/";
}

void FaultContentServer::Put(const std::string& path, std::string bytes) {
    std::lock_guard hold(m_lock);
    m_files[path] = std::move(bytes);
}

int FaultContentServer::Requests(const std::string& path) {
    std::lock_guard hold(m_lock);
    auto found = m_requests.find(path);
    return found == m_requests.end() ? 0 : found->second;
}

bool FaultContentServer::Pause(int delayMs) {
    std::unique_lock hold(m_lock);
    return !m_stopped.wait_for(hold, std::chrono::milliseconds(delayMs), [this] { return m_stop; });
}

void FaultContentServer::AcceptLoop() {
    for (;;) {
        {
            std::lock_guard hold(m_lock);
            if (m_stop) {
                return;
            }
        }
        pollfd wait{m_listener.Handle(), POLLIN, 0};
        if (::poll(&wait, 1, PollSliceMs) <= 0) {
            continue;
        }
        int connection = m_listener.Accept();
        if (connection >= 0) {
            std::lock_guard hold(m_lock);
            m_connections.emplace_back(&FaultContentServer::Serve, this, connection);
        }
    }
}

void FaultContentServer::Serve(int connection) {
    std::string path = ReadRequestPath(connection);
    std::string kind = path.substr(0, path.find('/'));
    bool known = false;
    std::string body;
    {
        std::lock_guard hold(m_lock);
        ++m_requests[path];
        auto found = m_files.find(path);
        if (found != m_files.end()) {
            known = true;
            body = found->second;
        }
    }
    if (kind == "404") {
        SendAll(connection, Response(404, "Not Found", ErrorPage, std::string(ErrorPage).size()));
    } else if (kind == "500") {
        SendAll(connection,
                Response(500, "Internal Server Error", ErrorPage, std::string(ErrorPage).size()));
    } else if (kind == "short" && known) {
        SendAll(connection, Response(200, "OK", body.substr(0, body.size() / 2), body.size()));
    } else if ((kind == "ok" || kind == "slow") && known) {
        int delayMs = kind == "slow" ? m_slowDelayMs.load() : m_answerDelayMs.load();
        if (Pause(delayMs)) {
            SendAll(connection, Response(200, "OK", body, body.size()));
        }
    } else if (!path.empty()) {
        SendAll(connection, Response(404, "Not Found", ErrorPage, std::string(ErrorPage).size()));
    }
    ::close(connection);
}

std::string RefusingBaseUrl() {
    // Nothing listens on the port once the listener is gone.
    const int port = testsupport::LoopbackListener().Port();
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

}  // namespace service::testing

#include "ContentServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace service::testing {
namespace {

constexpr int PollSliceMs = 50;

bool WaitReadable(int socket, const std::atomic<bool>& stop) {
    while (!stop.load()) {
        pollfd wait{socket, POLLIN, 0};
        int ready = ::poll(&wait, 1, PollSliceMs);
        if (ready > 0) {
            return true;
        }
    }
    return false;
}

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

}  // namespace

ContentServer::ContentServer(std::filesystem::path root) : m_root(std::move(root)) {
    if (m_listener.Port() != 0) {
        m_acceptThread = std::thread(&ContentServer::AcceptLoop, this);
    }
}

ContentServer::~ContentServer() {
    {
        std::lock_guard hold(m_lock);
        m_stop = true;
    }
    m_released.notify_all();
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    for (std::thread& thread : m_connectionThreads) {
        thread.join();
    }
}

std::string ContentServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_listener.Port()) + "/";
}

void ContentServer::Hold() {
    std::lock_guard hold(m_lock);
    m_held = true;
}

void ContentServer::Release() {
    {
        std::lock_guard hold(m_lock);
        m_held = false;
    }
    m_released.notify_all();
}

std::vector<std::string> ContentServer::RequestedPaths() {
    std::lock_guard hold(m_lock);
    return m_requested;
}

std::vector<std::string> ContentServer::RequestHeads() {
    std::lock_guard hold(m_lock);
    return m_heads;
}

void ContentServer::AcceptLoop() {
    while (WaitReadable(m_listener.Handle(), m_stop)) {
        int connection = m_listener.Accept();
        if (connection < 0) {
            continue;
        }
        std::lock_guard hold(m_lock);
        m_connectionThreads.emplace_back(&ContentServer::Serve, this, connection);
    }
}

void ContentServer::Serve(int connection) {
    std::string received;
    char chunk[4096];
    while (WaitReadable(connection, m_stop)) {
        ssize_t got = ::recv(connection, chunk, sizeof(chunk), 0);
        if (got <= 0) {
            break;
        }
        received.append(chunk, static_cast<size_t>(got));
        size_t end;
        while ((end = received.find("\r\n\r\n")) != std::string::npos) {
            std::string head = received.substr(0, end);
            received.erase(0, end + 4);
            SendAll(connection, Answer(head));
        }
    }
    ::close(connection);
}

std::string ContentServer::Answer(const std::string& head) {
    size_t pathStart = head.find(' ') + 1;
    std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
    {
        std::unique_lock hold(m_lock);
        m_requested.push_back(path);
        m_heads.push_back(head);
        m_released.wait(hold, [this] { return !m_held || m_stop.load(); });
    }
    std::string name = path.substr(
        1, path.find('?') == std::string::npos ? std::string::npos : path.find('?') - 1);
    std::ifstream file(m_root / name, std::ios::binary);
    std::string body;
    std::string status = "200 OK";
    if (name.empty() || name.find("..") != std::string::npos || !file) {
        status = "404 Not Found";
        body = "not here";
    } else {
        body.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nContent-Type: application/octet-stream\r\n\r\n" + body;
}

}  // namespace service::testing

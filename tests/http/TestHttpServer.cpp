#include "TestHttpServer.h"

#include <sstream>

namespace {

constexpr int BytePatternModulus = 251;

}  // namespace

TestHttpServer::TestHttpServer() {
    m_server.Route("/", [this](const testsupport::HttpRequest& request,
                               testsupport::HttpReply& reply) { Answer(request, reply); });
}

TestHttpServer::~TestHttpServer() {
    {
        std::lock_guard hold(m_lock);
        m_closing = true;
    }
    m_changed.notify_all();
}

std::string TestHttpServer::NextEvent(std::chrono::milliseconds timeout) {
    std::unique_lock hold(m_lock);
    if (!m_changed.wait_for(hold, timeout, [this] { return !m_events.empty(); })) {
        return {};
    }
    std::string event = m_events.front();
    m_events.pop_front();
    return event;
}

void TestHttpServer::Send(const std::string& command) {
    std::istringstream words(command);
    std::string verb, count;
    words >> verb >> count;
    {
        std::lock_guard hold(m_lock);
        if (verb == "release" && count == "all") {
            m_releaseAll = true;
        } else if (verb == "release") {
            m_permits += std::stoi(count);
        }
    }
    m_changed.notify_all();
}

void TestHttpServer::Hold(const std::string& id) {
    std::unique_lock hold(m_lock);
    ++m_held;
    m_events.push_back("held " + id + " " + std::to_string(m_held));
    m_changed.notify_all();
    m_changed.wait(hold, [this] { return m_releaseAll || m_permits > 0 || m_closing; });
    if (!m_releaseAll && m_permits > 0) {
        --m_permits;
    }
    --m_held;
}

void TestHttpServer::Answer(const testsupport::HttpRequest& request,
                            testsupport::HttpReply& reply) {
    if (request.method == "POST") {
        reply.Send(200, request.body);
        return;
    }
    const std::string path = request.target.substr(1);
    const std::string kind = path.substr(0, path.find('/'));
    const std::string rest =
        path.find('/') == std::string::npos ? std::string() : path.substr(path.find('/') + 1);
    if (kind == "bytes") {
        std::string body(std::stoul(rest), '\0');
        for (size_t i = 0; i < body.size(); ++i) {
            body[i] = static_cast<char>(i % BytePatternModulus);
        }
        reply.Send(200, body);
    } else if (kind == "status") {
        reply.Send(std::stoi(rest), "error page " + rest);
    } else if (kind == "redirect") {
        reply.Send(302, "", {"Location: /" + rest});
    } else if (kind == "goto") {
        reply.Send(302, "", {"Location: " + rest});
    } else if (kind == "hold") {
        Hold(rest);
        reply.Send(200, "released " + rest);
    } else if (kind == "drop") {
        reply.Close();
    } else if (kind == "headers") {
        std::string lines;
        for (size_t start = request.head.find("\r\n"); start != std::string::npos;) {
            start += 2;
            const size_t end = request.head.find("\r\n", start);
            lines += request.head.substr(start, end - start) + "\n";
            start = end;
        }
        reply.Send(200, lines);
    } else {
        reply.Send(404, "unknown path");
    }
}

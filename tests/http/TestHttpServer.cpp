#include "TestHttpServer.h"

#include <cstdlib>

TestHttpServer::TestHttpServer() : m_server(HTTP_TEST_PYTHON, {HTTP_TEST_SERVER_SCRIPT}) {
    if (!m_server.Started()) {
        return;
    }
    std::string first = NextEvent();
    if (first.rfind("port ", 0) == 0) {
        m_port = std::atoi(first.c_str() + 5);
    }
}

std::string TestHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::string TestHttpServer::NextEvent(std::chrono::milliseconds timeout) {
    return m_server.ReadLine(static_cast<int>(timeout.count())).value_or(std::string());
}

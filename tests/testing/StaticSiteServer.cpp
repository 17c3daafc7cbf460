#include "testing/StaticSiteServer.h"

#include <cstdlib>
#include <string>

namespace testsupport {

StaticSiteServer::StaticSiteServer(const std::string& folder, int port)
    : m_server(STATIC_SITE_PYTHON, {STATIC_SITE_SERVER_SCRIPT, folder, std::to_string(port)}) {
    if (!m_server.Started()) {
        return;
    }
    const std::string first = m_server.ReadLine().value_or(std::string());
    if (first.rfind("port ", 0) == 0) {
        m_port = std::atoi(first.c_str() + 5);
    }
}

std::string StaticSiteServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::string StaticSiteServer::NextGet(int timeoutMs) {
    for (;;) {
        const auto line = m_server.ReadLine(timeoutMs);
        if (!line) {
            return std::string();
        }
        if (line->rfind("get ", 0) == 0) {
            return line->substr(4);
        }
    }
}

}  // namespace testsupport

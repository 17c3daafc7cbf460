/*
 * Serves the HTTP client tests through one route on "/": Answer picks a reply from the first
 * segment of the target. The hold kind parks a request in m_gate until Send or the destructor
 * releases it.
 */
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
    // Opening the gate in the body lets held requests answer before m_server, which is destroyed
    // before m_gate, stops.
    m_gate.Open();
}

void TestHttpServer::Send(const std::string& command) {
    std::istringstream words(command);
    std::string verb, count;
    words >> verb >> count;
    // Commands whose verb is not release are ignored.
    if (verb == "release" && count == "all") {
        m_gate.Open();
    } else if (verb == "release") {
        m_gate.Release(std::stoi(count));
    }
}

void TestHttpServer::Answer(const testsupport::HttpRequest& request,
                            testsupport::HttpReply& reply) {
    if (request.method == "POST") {
        reply.Send(200, request.body);
        return;
    }
    // For "/redirect/a/b", path is "redirect/a/b", kind is "redirect" and rest is "a/b", giving
    // Location "/a/b". "/drop" has no slash after the kind, so its rest is empty.
    const std::string path = request.target.substr(1);
    const std::string kind = path.substr(0, path.find('/'));
    const std::string rest =
        path.find('/') == std::string::npos ? std::string() : path.substr(path.find('/') + 1);
    if (kind == "bytes") {
        // This is the same pattern PatternBytes builds, so a received body can be compared with
        // PatternBytes(N).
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
        m_gate.Hold(rest);
        reply.Send(200, "released " + rest);
    } else if (kind == "drop") {
        reply.Close();
    } else if (kind == "headers") {
        reply.Send(200, request.HeaderLines());
    } else {
        reply.Send(404, "unknown path");
    }
}

/*
 * Serves the movie host's scripted answers: every path is routed to Answer, which reports the
 * request line to the gate, splits the path into a kind and the rest, and picks a reply by method
 * and kind. A /hold request blocks its handler thread in the gate until the test releases it.
 */
#include "testing/MovieHttpServer.h"

#include <map>

namespace testsupport {
namespace {

const std::map<std::string, std::string>& Policies() {
    static const std::map<std::string, std::string> policies = {
        {"all",
         "<?xml version=\"1.0\"?>\n<cross-domain-policy>\n"
         "  <allow-access-from domain=\"*\"/>\n</cross-domain-policy>\n"},
        {"only-site",
         "<cross-domain-policy><allow-access-from domain=\"www.example.com\"/>"
         "</cross-domain-policy>"},
        {"garbage", "this is no policy"},
        {"huge", "<cross-domain-policy>" + std::string(70 * 1024, ' ') +
                     "<allow-access-from domain=\"*\"/></cross-domain-policy>"},
    };
    return policies;
}

}  // namespace

std::string MovieHttpPattern(size_t size) {
    std::string bytes(size, '\0');
    // Example: i = 1 gives 7, i = 37 gives 259 & 255 = 3, and i = 256 gives (1792 + 1) & 255 = 1.
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(((i * 7) + (i >> 8)) & 255);
    }
    return bytes;
}

MovieHttpServer::MovieHttpServer(const std::string& address, const std::string& policy, int port)
    : m_policy(policy), m_server(port, address) {
    m_server.Route(
        "/", [this](const HttpRequest& request, HttpReply& reply) { Answer(request, reply); });
}

// Lets every held handler answer before the server member, declared after the gate and so
// destroyed before it, is torn down.
MovieHttpServer::~MovieHttpServer() {
    m_gate.Open();
}

std::vector<std::string> MovieHttpServer::Requests() {
    std::vector<std::string> lines;
    for (const HttpRequest& request : m_server.Requests()) {
        lines.push_back(request.method + " " + request.target);
    }
    return lines;
}

void MovieHttpServer::Answer(const HttpRequest& request, HttpReply& reply) {
    // Reported before anything else, so every request, including 404s and redirects, appears as an
    // event ahead of its reply.
    m_gate.Report(request.method + " " + request.target);
    const std::string path = request.Path();
    const size_t queryAt = request.target.find('?');
    const std::string query =
        queryAt == std::string::npos ? std::string() : request.target.substr(queryAt + 1);
    const size_t restAt = path.find('/', 1);
    // For "/bytes/10", restAt is 6, kind is "bytes" and rest is "10". For "/headers", restAt is
    // npos, kind is "headers" and rest is empty.
    const std::string kind = path.substr(1, restAt == std::string::npos ? restAt : restAt - 1);
    const std::string rest = restAt == std::string::npos ? std::string() : path.substr(restAt + 1);
    const auto policy = Policies().find(m_policy);
    if (kind == "redirect") {
        reply.Send(std::stoi(rest), "moved", {"Location: " + query});
    } else if (request.method == "POST" && path == "/echo") {
        reply.Send(200, request.body,
                   {"Content-Type: " + request.Header("Content-Type"), "X-Echo-Method: POST"});
    } else if (request.method != "GET") {
        reply.Send(404, "unknown path");
    } else if (path == "/crossdomain.xml" && policy != Policies().end()) {
        reply.Send(200, policy->second, {"Content-Type: text/x-cross-domain-policy"});
    } else if (kind == "bytes") {
        reply.Send(200, MovieHttpPattern(std::stoul(rest)),
                   {"Content-Type: application/octet-stream"});
    } else if (kind == "status") {
        reply.Send(std::stoi(rest), "page " + rest);
    } else if (kind == "headers") {
        reply.Send(200, request.HeaderLines());
    } else if (kind == "hold") {
        // Blocks this connection's thread until a Release or Open, so the reply below goes out
        // only afterwards.
        m_gate.Hold(rest);
        reply.Send(200, "released " + rest);
    } else {
        reply.Send(404, "unknown path");
    }
}

}  // namespace testsupport

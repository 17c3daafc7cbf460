/*
 * Serves the files below a root folder over the test HTTP server and reads back what was asked
 * for. One route on "/" takes the path without its leading slash and answers 404 when the name is
 * empty, contains "..", or the file cannot be opened; otherwise it sends the whole file with
 * status 200. RequestedPaths and RequestHeads copy fields from the requests the underlying server
 * recorded.
 */
#include "ContentServer.h"

#include <fstream>
#include <iterator>

namespace service::testing {

ContentServer::ContentServer(std::filesystem::path root) : m_root(std::move(root)) {
    m_server.Route(
        "/", [this](const testsupport::HttpRequest& request, testsupport::HttpReply& reply) {
            const std::string name = request.Path().substr(1);
            // The file is opened before the name checks, but the 404 test runs first, so its bytes
            // are only read for an accepted name.
            std::ifstream file(m_root / name, std::ios::binary);
            if (name.empty() || name.find("..") != std::string::npos || !file) {
                reply.Send(404, "not here", {"Content-Type: application/octet-stream"});
                return;
            }
            reply.Send(
                200,
                std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()),
                {"Content-Type: application/octet-stream"});
        });
}

std::vector<std::string> ContentServer::RequestedPaths() {
    std::vector<std::string> paths;
    for (const testsupport::HttpRequest& request : m_server.Requests()) {
        // The target keeps its leading slash, so a fetch of ui/remote.swf is recorded as
        // "/ui/remote.swf".
        paths.push_back(request.target);
    }
    return paths;
}

std::vector<std::string> ContentServer::RequestHeads() {
    std::vector<std::string> heads;
    for (const testsupport::HttpRequest& request : m_server.Requests()) {
        heads.push_back(request.head);
    }
    return heads;
}

}  // namespace service::testing

/*
 * Serves the files of one folder through an HttpTestServer that has two routes: '/' goes to
 * ServeFile and '/echo/' goes to a fixed page. ServeFile unescapes the path and maps it below the
 * folder. It redirects a folder address that lacks its trailing '/', and it answers 404 for
 * anything it cannot read as a regular file. A test reads back which targets were requested by
 * calling NextGet, which takes requests from the same server.
 */
#include "testing/StaticSiteServer.h"

#include <fstream>
#include <iterator>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

const char NoStore[] = "Cache-Control: no-store";

// %XX escapes of a path turned back into its bytes.
std::string Unescaped(const std::string& path) {
    std::string bytes;
    for (size_t at = 0; at < path.size(); ++at) {
        // A '%' without two characters after it is copied unchanged. For example, "/a%20b" reads
        // "20" as hex 32 and becomes "/a b".
        if (path[at] == '%' && at + 2 < path.size()) {
            bytes += static_cast<char>(std::stoi(path.substr(at + 1, 2), nullptr, 16));
            at += 2;
        } else {
            bytes += path[at];
        }
    }
    return bytes;
}

}  // namespace

StaticSiteServer::StaticSiteServer(const std::string& folder, int port)
    : m_folder(folder), m_server(port) {
    m_server.Route(
        "/", [this](const HttpRequest& request, HttpReply& reply) { ServeFile(request, reply); });
    m_server.Route("/echo/", [](const HttpRequest&, HttpReply& reply) {
        reply.Send(200, "<html><body>echo</body></html>", {"Content-Type: text/html", NoStore});
    });
}

void StaticSiteServer::ServeFile(const HttpRequest& request, HttpReply& reply) const {
    const std::string path = Unescaped(request.Path());
    // relative_path drops the leading '/'. Appending an absolute path to m_folder would replace
    // m_folder instead of going below it.
    fs::path file = m_folder / fs::path(path).relative_path();
    std::error_code error;
    if (fs::is_directory(file, error)) {
        // The Location uses the raw, still-escaped request path, so "/docs" is redirected to
        // "/docs/".
        if (path.back() != '/') {
            reply.Send(301, "", {"Location: " + request.Path() + "/", NoStore});
            return;
        }
        file /= "index.html";
    }
    std::ifstream in(file, std::ios::binary);
    // Refuses any ".." in the unescaped path, a folder with no index.html, and any file that fails
    // to open.
    if (path.find("..") != std::string::npos || !fs::is_regular_file(file, error) || !in) {
        reply.Send(404, "<html><body>File not found</body></html>",
                   {"Content-Type: text/html", NoStore});
        return;
    }
    const std::string body{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // HEAD gets the same status and headers as GET, but with an empty body.
    reply.Send(200, request.method == "HEAD" ? std::string() : body,
               {ContentTypeHeader(file), NoStore});
}

// Any request other than GET, such as a HEAD, is taken and skipped. The timeout starts again for
// each request taken.
std::string StaticSiteServer::NextGet(int timeoutMs) {
    for (;;) {
        const auto request = m_server.TakeRequest(timeoutMs);
        if (!request) {
            return {};
        }
        if (request->method == "GET") {
            return request->target;
        }
    }
}

}  // namespace testsupport

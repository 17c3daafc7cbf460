/*
 * HTTP server for update tests that serves files from a root folder, builds serverinfo.xml from
 * request parameters and answers /asyn, while tests inject faults through short text commands sent
 * to Send. Every request goes through Answer, which first waits while its path is held, then
 * dispatches to the server-info or file answer. Fault modes, held paths and the range switch are
 * shared with the handler threads under m_lock, and m_released wakes waiting handlers after each
 * command and on destruction. Requests reports what arrived, with arrival times and any Range
 * header, so tests can time retries.
 */
#include "UpdateTestServer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace updatetest {
namespace {

namespace fs = std::filesystem;

// 200000 opening and closing <a> tags make the "deep" body about 1.4 MB (7 bytes per pair).
constexpr int DeepNesting = 200000;
// The "slow" mode sends 256 KiB pieces 100 ms apart, so a 1 MiB file takes about 400 ms.
constexpr size_t TrickleChunkBytes = 256 * 1024;
constexpr int TricklePauseMs = 100;

// A file that cannot be opened reads as an empty string.
std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Changes with the file's modification time and size, as a web server's ETag does.
std::string EntityTag(const fs::path& path) {
    // The stat result goes unchecked; the zeroed struct makes a missing file tag as "0-0".
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Nanoseconds let a rewrite within the same second change the tag; 1 s 5 ns and size 10 give
    // "3b9aca05-a".
    const unsigned long long mtimeNs =
        static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ULL +
        static_cast<unsigned long long>(info.st_mtim.tv_nsec);
    // Two 16-digit hex numbers, a dash and two quotes need at most 35 bytes.
    char tag[64];
    std::snprintf(tag, sizeof tag, "\"%llx-%llx\"", mtimeNs,
                  static_cast<unsigned long long>(info.st_size));
    return tag;
}

// The value of a query parameter, %XX escapes and '+' decoded; empty when there is none.
std::string QueryValue(const std::string& target, const std::string& name) {
    const size_t queryAt = target.find('?');
    std::istringstream pairs(queryAt == std::string::npos ? "" : target.substr(queryAt + 1));
    for (std::string pair; std::getline(pairs, pair, '&');) {
        // A prefix test on "name=", so a parameter whose name merely ends in the name does not
        // match; the first matching pair wins.
        if (pair.rfind(name + "=", 0) != 0) {
            continue;
        }
        std::string value;
        for (size_t at = name.size() + 1; at < pair.size(); ++at) {
            // A percent sign with fewer than two characters after it is kept literally.
            if (pair[at] == '%' && at + 2 < pair.size()) {
                value += static_cast<char>(std::stoi(pair.substr(at + 1, 2), nullptr, 16));
                at += 2;
            } else {
                value += pair[at] == '+' ? ' ' : pair[at];
            }
        }
        return value;
    }
    return {};
}

}  // namespace

// The root is made absolute so the containment check in AnswerFile compares whole paths; every
// path is routed to Answer.
UpdateTestServer::UpdateTestServer(const fs::path& root) : m_root(fs::absolute(root)) {
    m_server.Route("/", [this](const testsupport::HttpRequest& request,
                               testsupport::HttpReply& reply) { Answer(request, reply); });
}

UpdateTestServer::~UpdateTestServer() {
    {
        std::lock_guard hold(m_lock);
        // Setting m_closing under the lock before notifying keeps held handlers from waiting
        // forever once the server goes away.
        m_closing = true;
    }
    m_released.notify_all();
}

void UpdateTestServer::Send(const std::string& command) {
    // Commands are up to three words, "verb first second"; missing words stay empty and unknown
    // verbs change nothing.
    std::istringstream words(command);
    std::string verb, first, second;
    words >> verb >> first >> second;
    {
        std::lock_guard hold(m_lock);
        if (verb == "serverinfo") {
            m_serverInfo = first;
        } else if (verb == "file") {
            // Keyed by the request path, so "file hashdict.zip torn" affects /cdn/hashdict.zip;
            // any value that is no known fault, such as "ok", gives the normal answer.
            m_fileFaults["/cdn/" + first] = second;
        } else if (verb == "ranges") {
            m_ranges = first == "on";
        } else if (verb == "hold") {
            m_held.insert(first);
        } else if (verb == "release") {
            m_held.erase(first);
        }
    }
    // Wakes handlers blocked on a held path so they recheck after a "release".
    m_released.notify_all();
}

std::vector<std::pair<long, std::string>> UpdateTestServer::Requests(int waitMs) {
    // Sleeping first lets requests that arrive meanwhile appear in the list.
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    std::vector<std::pair<long, std::string>> requests;
    for (const testsupport::HttpRequest& request : m_server.Requests()) {
        const std::string range = request.Header("Range");
        requests.emplace_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  request.arrived.time_since_epoch())
                                  .count(),
                              request.target + (range.empty() ? "" : " range=" + range));
    }
    return requests;
}

void UpdateTestServer::Answer(const testsupport::HttpRequest& request,
                              testsupport::HttpReply& reply) {
    const std::string path = request.Path();
    {
        std::unique_lock hold(m_lock);
        // Blocks while the path is held, until a "release" for it or the destructor.
        m_released.wait(hold, [&] { return m_closing || m_held.count(path) == 0; });
    }
    if (path == "/serverinfo.xml") {
        AnswerServerInfo(request, reply);
    } else if (path == "/asyn") {
        reply.Send(200, "ok", {"Content-Type: application/octet-stream"});
    } else {
        AnswerFile(request, reply);
    }
}

void UpdateTestServer::AnswerServerInfo(const testsupport::HttpRequest& request,
                                        testsupport::HttpReply& reply) {
    std::string mode;
    {
        std::lock_guard hold(m_lock);
        mode = m_serverInfo;
    }
    if (mode == "down") {
        reply.Send(503, "down", {"Content-Type: application/octet-stream"});
    } else if (mode == "notfound") {
        reply.Send(404, "not found", {"Content-Type: application/octet-stream"});
    } else if (mode == "garbage") {
        reply.Send(200, std::string("\x00\xff", 2) + "HTTP garbage <root",
                   {"Content-Type: text/xml"});
    } else if (mode == "deep") {
        std::string body = "<root>";
        for (int i = 0; i < DeepNesting; ++i) {
            body += "<a>";
        }
        for (int i = 0; i < DeepNesting; ++i) {
            body += "</a>";
        }
        reply.Send(200, body + "</root>", {"Content-Type: text/xml"});
    } else {
        // Any other mode, such as "ok", echoes connectPort and clientversionz from the query into
        // flashVars, joined by an escaped &amp;; "noroot" renames the root element and "noasyn"
        // drops asynUrl.
        const std::string base = m_server.Url("");
        const std::string element = mode == "noroot" ? "other" : "root";
        const std::string body =
            "<?xml version=\"1.0\"?><" + element +
            "><flashVars>connectPort=" + QueryValue(request.target, "connectPort") +
            "&amp;version=" + QueryValue(request.target, "clientversionz") + "</flashVars>" +
            "<cdnUrl>" + base + "/cdn</cdnUrl>" +
            (mode == "noasyn" ? "" : "<asynUrl>" + base + "/asyn</asynUrl>") + "</" + element + ">";
        reply.Send(200, body, {"Content-Type: text/xml"});
    }
}

std::string UpdateTestServer::TakeFault(const std::string& path) {
    std::lock_guard hold(m_lock);
    const auto found = m_fileFaults.find(path);
    if (found == m_fileFaults.end()) {
        return "ok";
    }
    // "short1" cuts only the first answer short and then turns into "ok"; other faults last until
    // replaced.
    if (found->second == "short1") {
        found->second = "ok";
        return "short";
    }
    return found->second;
}

void UpdateTestServer::AnswerFile(const testsupport::HttpRequest& request,
                                  testsupport::HttpReply& reply) {
    const std::string path = request.Path();
    // lexically_normal folds ".." away, so the mismatch against m_root shows whether the path
    // escapes the root; the root itself is refused too.
    const fs::path local = (m_root / path.substr(1)).lexically_normal();
    const std::string fault = TakeFault(path);
    const auto [outside, rest] = std::mismatch(m_root.begin(), m_root.end(), local.begin());
    if (fault == "404" || outside != m_root.end() || local == m_root ||
        !fs::is_regular_file(local)) {
        reply.Send(404, "not found", {"Content-Type: application/octet-stream"});
        return;
    }
    const std::string body = ReadWhole(local);
    const std::string tag = "ETag: " + EntityTag(local);
    // "short" announces the full Content-Length but sends half, so the client sees a truncated
    // body; "torn" sends no length and closes, so half the file looks like a complete 200 answer.
    if (fault == "short" || fault == "torn") {
        reply.Close();
        std::string head =
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n" + tag + "\r\n";
        if (fault == "short") {
            head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        }
        reply.SendRaw(head + "Connection: close\r\n\r\n" + body.substr(0, body.size() / 2));
        return;
    }
    if (fault == "slow") {
        reply.SendRaw(
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n");
        for (size_t start = 0; start < body.size(); start += TrickleChunkBytes) {
            reply.SendRaw(body.substr(start, TrickleChunkBytes));
            // The trickle stops early when Pause returns false.
            if (!m_server.Pause(TricklePauseMs)) {
                return;
            }
        }
        return;
    }
    // Web pages (the launcher's) must come as what they are, or the browser downloads them.
    const std::string type = testsupport::ContentTypeHeader(local);
    const std::string asked = request.Header("Range");
    bool ranges;
    {
        std::lock_guard hold(m_lock);
        ranges = m_ranges;
    }
    size_t start = 0;
    // A resume is honoured only with ranges on, an open-ended "bytes=N-" request and an If-Range
    // equal to the file's current tag, so a changed file is sent whole.
    if (ranges && asked.size() > 7 && asked.rfind("bytes=", 0) == 0 && asked.back() == '-' &&
        request.Header("If-Range") == EntityTag(local)) {
        // Strips "bytes=" and the trailing dash: "bytes=512-" yields 512.
        start = std::stoul(asked.substr(6, asked.size() - 7));
    }
    // A start of 0 or past the end sends the whole file with 200.
    if (start == 0 || start >= body.size()) {
        reply.Send(200, body, {type, tag});
        return;
    }
    // A 1000-byte file asked from 500 answers "Content-Range: bytes 500-999/1000" with the last
    // 500 bytes.
    reply.Send(206, body.substr(start),
               {type,
                "Content-Range: bytes " + std::to_string(start) + "-" +
                    std::to_string(body.size() - 1) + "/" + std::to_string(body.size()),
                tag});
}

}  // namespace updatetest

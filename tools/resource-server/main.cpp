// resource-server: runs the local resource service alone, serving a cache folder to game clients
// on loopback and fetching misses from a content server.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ToolUsage.h"
#include "hashdict/HashedSuffixes.h"
#include "http/CCurlHttpClient.h"
#include "service/FileService.h"
#include "support/Log.h"
#include "support/Utf8.h"

namespace {

// Command-line settings. Port 0 lets the system choose, and an empty cdn means nothing is fetched.
struct Options {
    int port = 0;
    std::string cache;
    std::string cdn;
    std::string dictionary;
    std::wstring suffixes = service::DefaultHashedSuffixes;
    bool verbose = false;
};

int Usage(bool asked) {
    return tools::PrintUsage(
        "usage: resource-server --cache DIR [--port P] [--cdn URL] [--dict FILE]\n"
        "                       [--suffix LIST] [--verbose]\n"
        "\n"
        "Serves the cache folder DIR to game clients on 127.0.0.1.\n"
        "  --port P       first port tried; the next 199 are tried when it is busy; 0 lets the\n"
        "                 system choose (default 0)\n"
        "  --cdn URL      content server base address; misses are fetched from URL + name and\n"
        "                 cached; a game client may name only this address or one below it\n"
        "                 as its resource address (without it nothing is fetched)\n"
        "  --dict FILE    the hash dictionary (hashdict.txt format)\n"
        "  --suffix LIST  extensions hashed by content (default cbp,swf,zip,txt,dat)\n"
        "  --verbose      log to standard error\n"
        "Prints \"bind port N\" once serving; stops on SIGINT or SIGTERM.\n",
        asked);
}

// Every flag except --verbose takes the next argument as its value. A missing value, an unknown
// flag or a bad port rejects the whole command line, and so does leaving out --cache. A repeated
// flag overwrites its earlier value.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (flag == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (i + 1 >= argc) {
            return false;
        }
        std::string value = argv[++i];
        if (flag == "--port") {
            char* end = nullptr;
            long port = std::strtol(value.c_str(), &end, 10);
            // Rejects empty text, trailing characters and values outside 0 to 65535; for example,
            // "80x" stops at 'x' and fails.
            if (end == value.c_str() || *end != '\0' || port < 0 || port > 65535) {
                return false;
            }
            options.port = static_cast<int>(port);
        } else if (flag == "--cache") {
            options.cache = value;
        } else if (flag == "--cdn") {
            options.cdn = value;
        } else if (flag == "--dict") {
            options.dictionary = value;
        } else if (flag == "--suffix") {
            options.suffixes = hoplib::string::Utf8ToWide(value);
        } else {
            return false;
        }
    }
    return !options.cache.empty();
}

// Log sink: converts the wide text to UTF-8, prints it to standard error with its level and
// reports the whole length as written.
int WriteLogLine(int level, const wchar_t* text, int length) {
    std::string line =
        hoplib::string::WideToUtf8(std::wstring_view(text, static_cast<size_t>(length)));
    std::fprintf(stderr, "[%d] %s\n", level, line.c_str());
    return length;
}

// The cache folder as the service expects it: absolute, ending with a separator.
std::wstring CacheFolder(const std::string& folder) {
    // For example, "cache" run from /srv becomes /srv/cache/.
    std::string absolute = std::filesystem::absolute(folder).lexically_normal().string();
    if (absolute.back() != '/') {
        absolute.push_back('/');
    }
    return hoplib::string::Utf8ToWide(absolute);
}

// Shuts down both services on every startup failure, including failures that happen before the
// file service has started.
int Fail(const char* message) {
    std::fprintf(stderr, "resource-server: %s\n", message);
    service::CFileService::Shutdown();
    http::CCurlHttpClient::Shutdown();
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    if (tools::WantsHelp(argc, argv)) {
        return Usage(true);
    }
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        return Usage(false);
    }
    if (!std::filesystem::is_directory(options.cache)) {
        std::fprintf(stderr, "resource-server: %s is not a folder\n", options.cache.c_str());
        return 1;
    }
    // Every thread started from here on inherits the blocked signals; main collects them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The mask is set before any service thread starts, so every thread inherits it. SIGINT and
    // SIGTERM then stay pending for sigwait below instead of ending the process or landing on a
    // worker thread.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    if (options.verbose) {
        hoplib::SetLogSink(&WriteLogLine);
    }

    service::CFileService::SetHashedSuffixes(options.suffixes.c_str());
    http::CCurlHttpClient* httpClient = http::CCurlHttpClient::Instance();
    if (httpClient == nullptr || !httpClient->Start()) {
        return Fail("cannot start the HTTP client");
    }
    // A negative result means no port could be bound; with --port P, the usage text says P and the
    // next 199 ports are tried.
    if (service::CFileService::StartServer(options.port) < 0) {
        return Fail("no free port");
    }
    if (!options.dictionary.empty() &&
        !service::CFileService::LoadHashDictionary(
            hoplib::string::Utf8ToWide(options.dictionary).c_str())) {
        return Fail("cannot read the dictionary file");
    }
    // Both addresses are set before StartProcessing begins serving.
    service::CFileService::SetLocalAddress(CacheFolder(options.cache).c_str());
    service::CFileService::SetResourceAddress(options.cdn.c_str());
    if (!service::CFileService::StartProcessing()) {
        return Fail("cannot start serving");
    }
    // Printed and flushed only once serving has started, so a process reading standard output
    // through a pipe sees the line immediately.
    std::printf("bind port %d\n", service::CFileService::ListeningPort());
    std::fflush(stdout);

    int received = 0;
    // Blocks until one of the blocked stop signals arrives.
    sigwait(&stopSignals, &received);
    service::CFileService::Shutdown();
    http::CCurlHttpClient::Shutdown();
    // The log sink is cleared last, after the services that might still log have shut down.
    hoplib::SetLogSink(nullptr);
    return 0;
}

// Feeds a byte stream to a game client connection over a socket pair: whole, in random splits and
// byte by byte. Once the first four bytes have been judged, framing does not depend on how the
// stream was cut, so every delivery must close the connection or keep it alike and produce the
// same replies (a closed connection may lose the replies still queued when it closed).
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "service/SessionClient.h"
#include "service/SessionProtocol.h"
#include "service/SessionServer.h"

namespace {

// The cache folder the harness serves: it stays empty, so every request misses and, with no HTTP
// client, is answered as failed. Seeds name it in command 1.
constexpr const char* CacheFolder = "/tmp/launcher-fuzz-session/";
constexpr size_t ByteByByteLimit = 96;

service::CSessionServer& Server() {
    static service::CSessionServer* server = [] {
        ::mkdir(CacheFolder, 0700);
        auto* created = new service::CSessionServer();
        created->SetLocalAddress(L"/tmp/launcher-fuzz-session/");
        created->SetResourceAddress("http://127.0.0.1:9/");
        return created;
    }();
    return *server;
}

struct Outcome {
    std::string replies;
    bool open = true;
};

void Drain(int socket, std::string& into) {
    char buffer[65536];
    for (;;) {
        ssize_t got = ::recv(socket, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got <= 0) {
            return;
        }
        into.append(buffer, static_cast<size_t>(got));
    }
}

Outcome Deliver(const std::vector<std::string_view>& chunks) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        std::abort();
    }
    Outcome outcome;
    {
        service::CSessionClient client(Server(), 1);
        client.Attach(pair[0]);
        client.SetBlocking(false);
        auto cycle = [&] {
            client.SetMayBeReadable();
            client.Run();
            Drain(pair[1], outcome.replies);
        };
        for (std::string_view chunk : chunks) {
            if (!client.IsConnected()) {
                break;
            }
            if (::send(pair[1], chunk.data(), chunk.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(chunk.size())) {
                std::abort();
            }
            cycle();
        }
        // Bytes received in one cycle are processed in the next.
        for (int i = 0; i < 3 && client.IsConnected(); ++i) {
            cycle();
        }
        outcome.open = client.IsConnected();
    }
    ::close(pair[1]);
    return outcome;
}

bool IsPrefix(const std::string& shorter, const std::string& longer) {
    return shorter.size() <= longer.size() && longer.compare(0, shorter.size(), shorter) == 0;
}

void ExpectAlike(const Outcome& a, const Outcome& b) {
    if (a.open != b.open) {
        std::abort();
    }
    if (a.open ? a.replies != b.replies
               : !IsPrefix(a.replies, b.replies) && !IsPrefix(b.replies, a.replies)) {
        std::abort();
    }
}

std::vector<std::string_view> RandomSplits(std::string_view stream, uint32_t seed) {
    std::minstd_rand random(seed);
    std::vector<std::string_view> chunks;
    size_t position = 0;
    while (position < stream.size()) {
        size_t left = stream.size() - position;
        size_t length = 1 + random() % std::min<size_t>(left, 64);
        if (position == 0) {
            // The first read decides between policy request and client tag; keep it a tag check.
            length = std::max<size_t>(length, std::min<size_t>(left, service::ClientTagBytes));
            if (length == service::PolicyRequestBytes) {
                --length;
            }
        }
        chunks.push_back(stream.substr(position, length));
        position += length;
    }
    return chunks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // First byte: bit 0 sends the bytes as they are instead of after the client tag; the rest
    // seeds the splits.
    const bool raw = (data[0] & 1) != 0;
    std::string stream = raw ? std::string() : std::string(service::ClientTag);
    stream.append(reinterpret_cast<const char*>(data + 1), size - 1);

    Outcome split = Deliver(RandomSplits(stream, data[0] >> 1));
    if (stream.size() != service::PolicyRequestBytes) {
        ExpectAlike(Deliver({stream}), split);
    }
    if (stream.size() <= ByteByByteLimit) {
        std::vector<std::string_view> bytes;
        for (size_t i = 0; i < stream.size(); ++i) {
            bytes.push_back(std::string_view(stream).substr(i, 1));
        }
        ExpectAlike(Deliver(bytes), split);
    }
    return 0;
}

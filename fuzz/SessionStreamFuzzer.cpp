// Feeds a byte stream to a game client connection over a socket pair: whole, in random splits and
// byte by byte. Once the first four bytes have been judged, framing does not depend on how the
// stream was cut, so every delivery must close the connection or keep it alike and produce the
// same replies (a closed connection may lose the replies still queued when it closed).
// In the names mode the input becomes the strings of one command 1 and one command 2, control
// bytes and all: a name that is no plain name is never fetched, and every address fetched stays
// on the content server and holds no byte that could end the request line or start a query.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/SessionProtocol.h"
#include "service/ResourceName.h"
#include "service/SessionClient.h"
#include "service/SessionServer.h"
#include "support/Log.h"

namespace {

// The cache folder the harness serves: it stays empty, so every request misses and, with no HTTP
// client, is answered as failed. Seeds name it in command 1.
constexpr const char* CacheFolder = "/tmp/launcher-fuzz-session/";
constexpr const char* ContentServer = "http://127.0.0.1:9/";
constexpr size_t ByteByByteLimit = 96;
// The longest name the server reads whole (capacity 128 with the terminator).
constexpr size_t NameLimit = 127;
constexpr uint8_t RawBit = 1;
constexpr uint8_t NamesModeBit = 2;
constexpr int SplitSeedShift = 2;

std::vector<std::wstring>& LogLines() {
    static std::vector<std::wstring> lines;
    return lines;
}

int RecordLogLine(int /*level*/, const wchar_t* text, int length) {
    LogLines().emplace_back(text, static_cast<size_t>(length));
    return length;
}

service::CSessionServer& Server() {
    static service::CSessionServer* server = [] {
        ::mkdir(CacheFolder, 0700);
        auto* created = new service::CSessionServer();
        created->SetLocalAddress(L"/tmp/launcher-fuzz-session/");
        created->SetResourceAddress(ContentServer);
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
        client.SetConnectTick(client.Now());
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

void AppendLe32(std::string& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>(value >> shift));
    }
}

void AppendWireString(std::string& bytes, std::string_view text) {
    bytes.push_back(static_cast<char>(text.size()));
    bytes.push_back(static_cast<char>(text.size() >> 8));
    bytes.append(text);
    bytes.push_back('\0');
}

std::string Packet(const std::string& body) {
    std::string packet;
    AppendLe32(packet, service::PacketMagic);
    AppendLe32(packet, static_cast<uint32_t>(body.size()));
    return packet + body;
}

// The address of a failed file reply, the first packet after the greeting; empty when the reply
// is of another kind.
std::string FailedAddress(const std::string& replies) {
    constexpr size_t TagOffset = service::ClientTagBytes + 8 + 1 + 12;
    if (replies.size() < TagOffset + 2) {
        return {};
    }
    size_t tagLength = static_cast<uint8_t>(replies[TagOffset]) |
                       static_cast<size_t>(static_cast<uint8_t>(replies[TagOffset + 1])) << 8;
    size_t status = TagOffset + 2 + tagLength + 1;
    size_t address = status + 1 + 4;
    if (replies.size() < address + 2 || replies[status] != 1) {
        return {};
    }
    size_t length = static_cast<uint8_t>(replies[address]) |
                    static_cast<size_t>(static_cast<uint8_t>(replies[address + 1])) << 8;
    return replies.substr(address + 2, length);
}

bool LoggedFetch() {
    for (const std::wstring& line : LogLines()) {
        if (line.starts_with(L"gets file ")) {
            return true;
        }
    }
    return false;
}

bool StaysOnTheContentServer(const std::string& address) {
    if (!address.starts_with(ContentServer)) {
        return false;
    }
    for (char c : address) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '?' || c == '#' || c == '\\') {
            return false;
        }
    }
    return true;
}

// Input: a byte with the length of the local folder's tail, a byte with the length of the
// resource address's tail, both tails, then the name.
void CheckNames(std::string_view input) {
    if (input.size() < 2) {
        return;
    }
    size_t localLength = std::min<size_t>(static_cast<uint8_t>(input[0]), input.size() - 2);
    size_t resourceLength =
        std::min<size_t>(static_cast<uint8_t>(input[1]), input.size() - 2 - localLength);
    std::string_view local = input.substr(2, localLength);
    std::string_view resource = input.substr(2 + localLength, resourceLength);
    std::string_view name = input.substr(2 + localLength + resourceLength, NameLimit);

    std::string setAddresses(1, static_cast<char>(service::CommandSetAddresses));
    AppendWireString(setAddresses, std::string(CacheFolder) + std::string(local));
    AppendWireString(setAddresses, std::string(ContentServer) + std::string(resource));
    std::string getFile(1, static_cast<char>(service::CommandGetFile));
    for (int word = 0; word < 3; ++word) {
        AppendLe32(getFile, 0);
    }
    AppendWireString(getFile, "t");
    AppendWireString(getFile, name);

    LogLines().clear();
    hoplib::SetLogSink(&RecordLogLine);
    Outcome outcome =
        Deliver({std::string(service::ClientTag) + Packet(setAddresses) + Packet(getFile)});
    hoplib::SetLogSink(nullptr);
    if (!LoggedFetch()) {
        return;
    }
    if (!service::IsPlainResourceName(name) ||
        !StaysOnTheContentServer(FailedAddress(outcome.replies))) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // First byte: bit 1 selects the names mode; bit 0 sends the bytes as they are instead of
    // after the client tag; the rest seeds the splits.
    if ((data[0] & NamesModeBit) != 0) {
        CheckNames(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
        return 0;
    }
    const bool raw = (data[0] & RawBit) != 0;
    std::string stream = raw ? std::string() : std::string(service::ClientTag);
    stream.append(reinterpret_cast<const char*>(data + 1), size - 1);

    Outcome split = Deliver(RandomSplits(stream, data[0] >> SplitSeedShift));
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

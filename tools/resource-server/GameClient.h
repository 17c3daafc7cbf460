#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "GameWire.h"

namespace gameclient {

// A game client simulator on one loopback connection to the local resource server. Every wait is
// bounded by the time-out given; a failed step returns false or nothing.
class GameClient {
public:
    static constexpr int DefaultTimeoutMs = 30000;

    GameClient() = default;
    ~GameClient();
    GameClient(const GameClient&) = delete;
    GameClient& operator=(const GameClient&) = delete;

    bool Connect(int port, int timeoutMs = DefaultTimeoutMs);
    void Close();
    bool IsOpen() const { return m_socket >= 0; }

    bool SendBytes(std::string_view bytes);
    // Exactly count bytes, or nothing when they do not arrive in time.
    std::optional<std::string> ReceiveBytes(size_t count, int timeoutMs = DefaultTimeoutMs);
    // True when the server closes the connection within the time-out (pending bytes are read and
    // dropped).
    bool WaitForClose(int timeoutMs = DefaultTimeoutMs);

    // Sends a 23-byte policy request and checks the 111-byte reply.
    bool ExchangePolicy(int timeoutMs = DefaultTimeoutMs);
    // Sends the client tag and checks the greeting.
    bool Handshake(int timeoutMs = DefaultTimeoutMs);

    bool SetAddresses(std::string_view localAddress, std::string_view resourceAddress);
    bool RequestFile(int32_t word1, int32_t word2, int32_t word3, std::string_view tag,
                     std::string_view name);
    // The next packet, which must be a file reply.
    std::optional<FileReply> ReceiveFileReply(int timeoutMs = DefaultTimeoutMs);
    // Request and reply in one; the reply's words and tag must echo the request's.
    std::optional<FileReply> GetFile(std::string_view name, int timeoutMs = DefaultTimeoutMs);

private:
    int m_socket = -1;
    int32_t m_nextWord = 1;
};

}  // namespace gameclient

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace nettest {

constexpr int EventTimeoutMs = 20000;

// Polls a condition until it holds or the time-out passes; the time-out only bounds a failure.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = EventTimeoutMs);

// Blocking TCP client on 127.0.0.1.
class TestPeer {
public:
    // A receive buffer size above 0 is set before connecting.
    explicit TestPeer(int port, int recvBufferBytes = 0);
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    bool IsConnected() const { return m_handle != -1 && m_connected; }
    void Send(std::string_view bytes);
    // Fewer bytes than asked when the connection closed or the time-out passed.
    std::string ReadExactly(size_t count, int timeoutMs = EventTimeoutMs);
    // True once the server closed the connection.
    bool WaitForClose(int timeoutMs = EventTimeoutMs);
    void Close();
    // Closes with a reset instead of an orderly shutdown.
    void Reset();

private:
    int m_handle = -1;
    bool m_connected = false;
};

// A framed packet: magic, body length, body.
std::string Packet(std::string_view body);
std::string LittleEndian32(uint32_t value);

}  // namespace nettest

#pragma once

#include <string>

namespace testsupport {

// A TCP socket listening on a loopback address (127.0.0.1 unless another is given), on the given
// port or an ephemeral one (0); closed at destruction. Port() is 0 when the port could not be had.
class LoopbackListener {
public:
    explicit LoopbackListener(int port = 0, int backlog = 16,
                              const std::string& address = "127.0.0.1");
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int Port() const { return m_port; }
    int Handle() const { return m_handle; }
    // The next connection, blocking; -1 once Shutdown was called.
    int Accept() const;
    // Wakes a thread blocked in Accept.
    void Shutdown() const;

private:
    int m_handle = -1;
    int m_port = 0;
};

}  // namespace testsupport

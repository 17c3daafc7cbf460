#pragma once

#include <netinet/in.h>

namespace hoplib::inet::socket {

// One IPv4 TCP socket handle, owned: the destructor closes it. Operations return 0 or the errno
// value of the failing call unless said otherwise.
class CCustomSocket {
public:
    CCustomSocket();
    virtual ~CCustomSocket();
    CCustomSocket(const CCustomSocket&) = delete;
    CCustomSocket& operator=(const CCustomSocket&) = delete;

    virtual void OnDisconnected() {}
    virtual void OnError(int /*errorCode*/) {}
    virtual void NotifyDisconnected();
    // OnError, then Close.
    virtual void HandleError(int errorCode);

    // Bytes received; 0 when the peer closed (the socket is closed then); on a non-blocking
    // socket -2 when nothing is there and -1 after any other error (handled by HandleError).
    virtual int Recv(void* buffer, int size, int flags);
    // Bytes sent; 0 when the connection closed; on a non-blocking socket the bytes sent before the
    // buffer filled up, -2 when none, -1 after any other error (handled by HandleError).
    virtual int Send(const void* data, int size, int flags);

    // New IPv4 stream socket in place of an unopened handle.
    int Create();
    int SetBlocking(bool blocking);
    int SetRecvBufferSize(int bytes);
    int SetSendBufferSize(int bytes);
    // Sends small writes at once instead of holding them back for the peer's acknowledgement.
    int SetNoDelay();
    int Bind(const wchar_t* host, int port);
    int Listen(int backlog);
    // 0, -2 when no connection arrived within the time-out or wakeFd became readable, or the
    // errno value. The accepted handle belongs to the caller.
    int Accept(int timeoutMs, int* outSocket, sockaddr_in* outPeer, int wakeFd = -1);
    void Close();
    // Adopts an accepted handle; connected unless it is -1.
    void Attach(int socketHandle);

    int Handle() const { return m_handle; }
    bool IsConnected() const { return m_connected; }
    const sockaddr_in& LocalAddress() const { return m_localAddress; }
    // Port the socket is bound to in host order (the system's choice after binding port 0), or 0.
    int BoundPort() const;

private:
    // accept without waiting: 0, -2 when none is waiting, or the errno value.
    int AcceptWaiting(int* outSocket, sockaddr_in* outPeer);

    int m_handle = -1;
    sockaddr_in m_localAddress{};
    bool m_blocking = true;
    bool m_connected = false;
};

}  // namespace hoplib::inet::socket

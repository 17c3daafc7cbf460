/*
 * Runs a TCP server on two threads. Start binds and listens, and its accept thread takes
 * connections, caps them at MaxOpenConnections and appends each to m_clients. The data thread
 * started by StartDataThread runs every connection's work cycle in paced passes, calling Merge
 * before walking the list. Stop signals the stop event, joins the accept thread, closes the
 * listener and wakes the data thread, which ends once m_acceptEnded is set and then closes every
 * client. m_openConnections rises on the accept thread and falls when the data thread finds a
 * connection closed.
 */
#include "net/CustomServerSocket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "support/Log.h"
#include "support/TickCount.h"

namespace hoplib::inet::socket {

using sync::lock::LockHolder;

namespace {

constexpr size_t NameCapacityUnits = 255;
constexpr int AcceptErrorPauseMs = 1000;
constexpr int OverBudgetRestMs = 1;

// Null becomes an empty name, and longer text is cut to NameCapacityUnits wide characters; a
// 300-unit name keeps its first 255.
std::wstring CutName(const wchar_t* text) {
    std::wstring name = text != nullptr ? text : L"";
    if (name.size() > NameCapacityUnits) {
        name.resize(NameCapacityUnits);
    }
    return name;
}

// The process or the system has no descriptor (or memory for one) left for a new connection:
// a passing state, unlike the other accept errors.
bool IsDescriptorShortage(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// Sleeps, or returns early once the descriptor becomes readable.
void PauseUnless(int wakeFd, int milliseconds) {
    // The poll result is ignored, because a timeout and a readable descriptor both just end the
    // pause.
    pollfd wait{wakeFd, POLLIN, 0};
    ::poll(&wait, 1, milliseconds);
}

}  // namespace

CCustomServerSocket::CCustomServerSocket() : m_clients(&m_clientLock) {}

// Merge first so that entries appended but not yet merged are destroyed too. Stop has joined both
// threads by now, so nothing else touches the list.
CCustomServerSocket::~CCustomServerSocket() {
    Stop();
    m_clients.Merge();
    for (CCustomServerClientSocket* client : m_clients) {
        DestroyClientSocket(client);
    }
    m_clients.Clear();
}

void CCustomServerSocket::SetServiceName(const wchar_t* name) {
    m_serviceName = CutName(name);
}

void CCustomServerSocket::SetListenHost(const wchar_t* host) {
    m_listenHost = CutName(host);
}

void CCustomServerSocket::SetPort(int port) {
    m_port = port;
}

bool CCustomServerSocket::Start() {
    bool stopped = true;
    // Only the call that flips m_stopped from true to false goes on; a second Start while running
    // returns true at once. On the failures below m_stopped stays false, so Stop still runs its
    // teardown.
    if (!m_stopped.compare_exchange_strong(stopped, false)) {
        return true;
    }
    // Clears a signal left by an earlier Stop, which would otherwise cut the new accept thread's
    // waits short.
    m_stopEvent.Drain();
    // The list is empty after the previous Stop, so the count starts again from zero.
    m_openConnections = 0;
    const wchar_t* name = m_serviceName.c_str();
    const wchar_t* host = m_listenHost.c_str();
    int error = Create();
    if (error != 0) {
        LogError(error, L"创建%ls服务套接字失败", name);
        return false;
    }
    // Connections in TIME_WAIT from an earlier run must not keep the port busy; a port that
    // another socket listens on still fails to bind.
    int reuse = 1;
    ::setsockopt(Handle(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    error = Bind(host, m_port);
    if (error != 0) {
        LogError(error, L"绑定%ls服务器套接字到%ls:%d失败", name, host, m_port);
        return false;
    }
    error = Listen(ListenBacklog);
    if (error != 0) {
        LogError(error, L"无法在%ls:%d端口监听%ls服务", host, m_port, name);
        return false;
    }
    // The accept thread takes every waiting connection on each wake-up and waits only when
    // accept finds none, so accept must not block.
    error = SetBlocking(false);
    if (error != 0) {
        LogError(error, L"无法在%ls:%d端口监听%ls服务", host, m_port, name);
        return false;
    }
    // Cleared before the thread exists so that the data thread's loop does not see the old true.
    // It is set back if the thread cannot be created.
    m_acceptEnded = false;
    try {
        m_acceptThread = std::thread(&CCustomServerSocket::ServerSocketAcceptThreadRoutine, this);
    } catch (const std::system_error& failure) {
        m_acceptEnded = true;
        LogError(failure.code().value(), L"创建%ls服务器连接接受线程失败", name);
        return false;
    }
    return true;
}

void CCustomServerSocket::Stop() {
    bool stopped = false;
    if (!m_stopped.compare_exchange_strong(stopped, true)) {
        return;
    }
    // Both threads are woken rather than left to their time-outs; they use this object, so they
    // are joined, not abandoned.
    m_stopEvent.Signal();
    // The accept thread is joined before Close so that it never accepts on a closed listener. The
    // data thread keeps running until it sees m_acceptEnded, which the accept thread set on
    // leaving, and Wake ends its current wait.
    JoinThread(m_acceptThread);
    Close();
    Wake();
    JoinThread(m_dataThread);
}

void CCustomServerSocket::JoinThread(std::thread& thread) {
    if (thread.joinable()) {
        thread.join();
    }
}

bool CCustomServerSocket::StartDataThread() {
    // An existing data thread is kept, and a repeated call returns true.
    if (m_dataThread.joinable()) {
        return true;
    }
    try {
        m_dataThread = std::thread(&CCustomServerSocket::DataThreadRoutine, this);
    } catch (const std::system_error& failure) {
        LogError(failure.code().value(), L"创建%ls服务器数据处理线程失败", m_serviceName.c_str());
        return false;
    }
    return true;
}

void CCustomServerSocket::Wake() {
    m_wake.Signal();
}

void CCustomServerSocket::Run() {
    ProcessClients();
    OnPeriodic();
}

void CCustomServerSocket::DestroyClientSocket(CCustomServerClientSocket* client) {
    delete client;
}

void CCustomServerSocket::ProcessClients() {
    // Closed connections are taken off the list and destroyed, as RunClients requires of
    // afterSend.
    RunClients([this](int index, CCustomServerClientSocket* client) {
        if (!client->IsConnected()) {
            m_clients.RemoveAt(index);
            DestroyClientSocket(client);
        }
    });
}

void CCustomServerSocket::RunClients(
    const std::function<void(int, CCustomServerClientSocket*)>& afterSend) {
    m_clients.Merge();
    // Both loops count down, so a RemoveAt(i) in afterSend only shifts entries that have already
    // been visited.
    for (int i = m_clients.Count() - 1; i >= 0; --i) {
        m_clients[i]->ReceiveAndProcess();
    }
    for (int i = m_clients.Count() - 1; i >= 0; --i) {
        CCustomServerClientSocket* client = m_clients[i];
        client->SendAndCheckIdle();
        if (!client->IsConnected()) {
            // A connection found closed gives up its place in the count here, so afterSend must
            // remove it or the next pass subtracts it again.
            m_openConnections.fetch_sub(1);
        }
        afterSend(i, client);
    }
}

void CCustomServerSocket::CloseAllClients() {
    LockHolder hold(&m_clientLock);
    m_clients.Merge();
    // The lock keeps the accept thread from appending while the list is emptied, and the count is
    // reset to match the empty list.
    for (int i = m_clients.Count() - 1; i >= 0; --i) {
        CCustomServerClientSocket* client = m_clients[i];
        client->Close();
        DestroyClientSocket(client);
    }
    m_clients.Clear();
    m_openConnections = 0;
}

void CCustomServerSocket::ServerSocketAcceptThreadRoutine() {
    while (!m_stopped.load()) {
        int accepted = -1;
        sockaddr_in peer{};
        // Passing the stop event's handle lets Stop end this wait before AcceptTimeoutMs. A result
        // of -2 goes straight back to the m_stopped check.
        int result = Accept(AcceptTimeoutMs, &accepted, &peer, m_stopEvent.Handle());
        if (result == -2) {
            continue;
        }
        if (result != 0 && IsDescriptorShortage(result)) {
            // The throttle decides whether this shortage is logged, and the pause happens either
            // way.
            if (m_shortages.Count(TickCount()) > 0) {
                LogError(result, L"CCustomServerSocket::ServerSocketAcceptThreadRoutine错误");
            }
            PauseUnless(m_stopEvent.Handle(), DescriptorShortagePauseMs);
            continue;
        }
        if (result != 0) {
            LogError(result, L"CCustomServerSocket::ServerSocketAcceptThreadRoutine错误");
            PauseUnless(m_stopEvent.Handle(), AcceptErrorPauseMs);
            // Any other error ends the accept thread. m_acceptEnded is then set below, so the data
            // thread leaves its loop after its pass and closes every client.
            break;
        }
        // A connection taken after Stop began is closed instead of served.
        if (m_stopped.load()) {
            ::close(accepted);
            break;
        }
        TakeAccepted(accepted, peer);
    }
    m_acceptEnded = true;
    // Ends the data thread's wait so it sees m_acceptEnded without waiting out its timeout.
    Wake();
}

void CCustomServerSocket::TakeAccepted(int accepted, const sockaddr_in& peer) {
    const wchar_t* name = m_serviceName.c_str();
    // The limit is checked before a client object exists, so a refused connection costs only the
    // accept and the close.
    if (m_openConnections.load() >= MaxOpenConnections) {
        ::close(accepted);
        uint64_t refused = m_refusals.Count(TickCount());
        if (refused > 0) {
            Log(LogLevelError, L"%ls: %d connections open, %llu more closed at once", name,
                MaxOpenConnections, static_cast<unsigned long long>(refused));
        }
        return;
    }
    CCustomServerClientSocket* client = CreateClientSocket(accepted, peer);
    if (client == nullptr) {
        LogError(0, L"无法将%ls套接字接受的连接设置为非阻塞模式", name);
        ::close(accepted);
        return;
    }
    client->SetTickSource(GetTickSource());
    // The idle timer starts at accept, so a peer that never sends is closed after IdleTimeoutMs.
    client->SetLastActivityTick(client->Now());
    int error = client->SetBlocking(false);
    if (error != 0) {
        LogError(error, L"无法将%ls套接字接受的连接设置为非阻塞模式", name);
        DestroyClientSocket(client);
        return;
    }
    error = client->SetRecvBufferSize(ClientBufferBytes);
    if (error != 0) {
        LogError(error, L"无法将%ls套接字接受的连接调整接受缓冲区大小", name);
    }
    error = client->SetSendBufferSize(ClientBufferBytes);
    if (error != 0) {
        LogError(error, L"无法将%ls套接字接受的连接调整发送缓冲区大小", name);
    }
    // Replies are written whole, so holding back a small tail only adds latency.
    client->SetNoDelay();
    // OnClientAccepted may close the connection. Only one still connected is counted and handed to
    // the data thread, and Wake makes the next pass run it.
    OnClientAccepted(client);
    if (client->IsConnected()) {
        m_openConnections.fetch_add(1);
        m_clients.Append(client);
        Wake();
    } else {
        DestroyClientSocket(client);
    }
    Log(LogLevelProgress, L"接入新连接");
}

void CCustomServerSocket::DataThreadRoutine() {
    while (!m_acceptEnded.load()) {
        uint64_t passStart = TickCount();
        // One work cycle per pass: the wait below returns at once when a connection has input
        // or room for what it still has to send, so more cycles first would only hold back the
        // requests that arrive meanwhile until after them.
        Run();
        uint64_t elapsed = TickCount() - passStart;
        // A 120 ms pass rests min(180, 20) = 20 ms, a 290 ms pass rests 10 ms, and a pass of 300
        // ms or more rests only OverBudgetRestMs.
        WaitForActivity(elapsed >= PassBudgetMs ? OverBudgetRestMs
                                                : static_cast<int>(std::min<uint64_t>(
                                                      PassBudgetMs - elapsed, PassRestMs)));
    }
    if (IsConnected()) {
        Close();
    }
    CloseAllClients();
}

void CCustomServerSocket::WaitForActivity(int timeoutMs) {
    m_pollSet.clear();
    m_pollClients.clear();
    // Slot 0 is the wake event, so client i sits in m_pollSet[i + 1] and m_pollClients[i].
    m_pollSet.push_back({m_wake.Handle(), POLLIN, 0});
    bool inputWaiting = false;
    for (CCustomServerClientSocket* client : m_clients) {
        if (!client->IsConnected() || client->Handle() == -1) {
            continue;
        }
        inputWaiting = inputWaiting || client->HasInputToProcess();
        short events = POLLIN | POLLRDHUP;
        if (client->HasPendingSend()) {
            events |= POLLOUT;
        }
        m_pollSet.push_back({client->Handle(), events, 0});
        m_pollClients.push_back(client);
    }
    // Input already buffered but not yet processed makes the poll only check readiness, without
    // waiting.
    int ready = ::poll(m_pollSet.data(), m_pollSet.size(), inputWaiting ? 0 : timeoutMs);
    if (ready < 0) {
        // When poll fails, no readiness is known, so every polled client is marked to try a
        // receive on the next pass.
        for (CCustomServerClientSocket* client : m_pollClients) {
            client->SetMayBeReadable();
        }
        return;
    }
    if (m_pollSet[0].revents != 0) {
        // Drained only when signalled, so a later Wake still ends the following wait.
        m_wake.Drain();
    }
    for (size_t i = 0; i < m_pollClients.size(); ++i) {
        // Hang-ups and errors are also marked readable, so that the next receive meets the close
        // or the error and the connection can be found closed.
        if ((m_pollSet[i + 1].revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) != 0) {
            m_pollClients[i]->SetMayBeReadable();
        }
    }
}

}  // namespace hoplib::inet::socket

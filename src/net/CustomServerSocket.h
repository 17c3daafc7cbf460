#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

#include "net/CustomServerClientSocket.h"
#include "net/CustomWorkSocket.h"
#include "net/EventThrottle.h"
#include "net/WakeEvent.h"
#include "support/List.h"
#include "support/Lock.h"

namespace hoplib::inet::socket {

// TCP server with an accept thread and one data thread that runs every connection's work cycle.
class CCustomServerSocket : public CCustomWorkSocket {
public:
    using ClientList = container::CQueueList<CCustomServerClientSocket>;

    static constexpr uint64_t PassBudgetMs = 300;
    static constexpr int PassRestMs = 20;
    static constexpr int AcceptTimeoutMs = 3000;
    // A game opens several sockets at once; a short queue drops the rest, whose connects are then
    // retried only a second later.
    static constexpr int ListenBacklog = SOMAXCONN;
    static constexpr int ClientBufferBytes = 32768;
    // Connections served at once. Any local process can reach the port; one that opens
    // connections until the process runs out of descriptors would lock the game out. Further
    // connections are accepted and closed at once.
    static constexpr int MaxOpenConnections = 256;
    // Refused connections and accept failures are logged at most this often.
    static constexpr uint64_t AcceptReportIntervalMs = 1000;
    // After the process or the system ran out of descriptors, accept waits this long before it
    // tries again: the waiting connection keeps the listener readable, so without a pause the
    // accept thread would spin.
    static constexpr int DescriptorShortagePauseMs = 100;

    CCustomServerSocket();
    // Derived servers call Stop in their own destructor, while their hooks still exist.
    ~CCustomServerSocket() override;

    void SetServiceName(const wchar_t* name);
    void SetListenHost(const wchar_t* host);
    void SetPort(int port);
    const std::wstring& ServiceName() const { return m_serviceName; }
    const std::wstring& ListenHost() const { return m_listenHost; }
    int Port() const { return m_port; }
    bool IsStopped() const { return m_stopped.load(); }
    // Any thread: connections accepted and not yet found closed by the data thread.
    int OpenConnections() const { return m_openConnections.load(); }

    // Binds, listens and starts the accept thread. True also when already started. A failed
    // Start is undone by Stop.
    bool Start();
    void Stop();
    // Starts serving the accepted connections.
    bool StartDataThread();
    // Any thread: ends the data thread's current wait so its next pass starts at once.
    void Wake();

    // ProcessClients, then OnPeriodic.
    void Run() override;

    // Called on the accept thread; returns a connected client owning the socket, or nullptr.
    virtual CCustomServerClientSocket* CreateClientSocket(int socketHandle,
                                                          const sockaddr_in& peer) = 0;
    virtual void DestroyClientSocket(CCustomServerClientSocket* client);
    virtual void OnClientAccepted(CCustomServerClientSocket* /*client*/) {}
    // Runs every connection from the newest to the oldest and removes the closed ones. Every
    // connection receives and processes before any sends (RunClients).
    virtual void ProcessClients();
    virtual void CloseAllClients();

protected:
    // Main side after Merge belongs to the data thread.
    ClientList& Clients() { return m_clients; }
    // One work cycle of every connection, newest first: all receive and process, then all send.
    // The replies of a pass then leave back to back, and a reader woken by the first finds the
    // others already there instead of sleeping again between them. afterSend is called for each
    // connection once it has sent, with its index in the client list; it must take a connection
    // that is no longer connected off the list, since its place among the open ones is given up.
    void RunClients(const std::function<void(int, CCustomServerClientSocket*)>& afterSend);

private:
    void ServerSocketAcceptThreadRoutine();
    // Serves an accepted socket, or closes it at once when MaxOpenConnections are open.
    void TakeAccepted(int accepted, const sockaddr_in& peer);
    void DataThreadRoutine();
    // The paced rest between passes: returns when a connection is ready, on Wake, or after
    // timeoutMs.
    void WaitForActivity(int timeoutMs);
    void JoinThread(std::thread& thread);

    std::atomic<bool> m_stopped{true};
    std::atomic<bool> m_acceptEnded{true};
    std::atomic<int> m_openConnections{0};
    // Accept thread only.
    CEventThrottle m_refusals{AcceptReportIntervalMs};
    CEventThrottle m_shortages{AcceptReportIntervalMs};
    std::wstring m_serviceName;
    std::wstring m_listenHost = L"0.0.0.0";
    int m_port = 0;
    std::thread m_acceptThread;
    std::thread m_dataThread;
    sync::lock::CCSLock m_clientLock;
    ClientList m_clients;
    CWakeEvent m_wake;
    CWakeEvent m_stopEvent;
    std::vector<pollfd> m_pollSet;
    std::vector<CCustomServerClientSocket*> m_pollClients;
};

}  // namespace hoplib::inet::socket

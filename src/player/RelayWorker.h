#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocketServer>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "player/PolicyCheck.h"

class QWebSocket;
class QWebSocketCorsAuthenticator;

namespace game {

// What the relay holds for the page at most: it reads no more from the TCP side while this much
// waits to be written to the WebSocket.
constexpr qint64 RelayQueueLimitBytes = 1 << 20;

// The most sockets a movie may hold open at once.
constexpr int MaxOpenSockets = 64;
constexpr int ConnectTimeoutMs = 10000;

// What the movie's sockets may reach: loopback ports (reached as "localhost" or a loopback
// address) and the game's servers by the host name and port the package lists. The owner adds to
// it while the relay's thread reads it.
class RelayTargets {
public:
    void AllowLoopbackPort(uint16_t port);
    void AllowTarget(const QString& host, uint16_t port);
    bool LoopbackPortAllowed(uint16_t port) const;
    bool TargetListed(const QString& host, uint16_t port) const;

private:
    mutable std::mutex m_mutex;
    std::set<uint16_t> m_loopbackPorts;
    QSet<QString> m_targets;
};

// The relay's half that lives on its own thread: the WebSocket server and every joined pair of
// sockets. All of its functions run on that thread.
class RelayWorker : public QObject {
public:
    RelayWorker(QString secret, const RelayTargets& targets);

    // The listening port on loopback, 0 when it cannot listen.
    uint16_t Listen();
    // Closes the server and every connection, then hands itself to `home` so that it can be
    // destroyed there once the thread has ended.
    void Stop(QThread* home);

private:
    void OnOriginCheck(QWebSocketCorsAuthenticator* authenticator);
    void OnNewSocket();
    void OnNewConnection();
    bool Target(const QUrl& requestUrl, QString& host, uint16_t& port) const;
    // A listed game server: resolve, check the address and the socket policy, then connect.
    void ConnectRemote(QWebSocket* web, QTcpSocket* tcp, const QString& host, uint16_t port);
    void OnResolved(QWebSocket* web, QTcpSocket* tcp, const QString& host, uint16_t port,
                    const QList<QHostAddress>& addresses);
    void WithPolicy(const QHostAddress& address, const QString& host, uint16_t port,
                    QTcpSocket* tcp, std::function<void(const PolicyOutcome&)> then);

    const QString m_secret;
    const RelayTargets& m_targets;
    int m_openSockets = 0;
    // Connections waiting for the same target's first policy check share it.
    QHash<QString, std::vector<std::function<void(const PolicyOutcome&)>>> m_pendingPolicies;
    // The relay listens itself and hands each socket to the WebSocket server for the handshake,
    // so that it can tune the socket first.
    std::unique_ptr<QTcpServer> m_listener;
    std::unique_ptr<QWebSocketServer> m_server;
};

}  // namespace game

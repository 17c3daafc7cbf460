#pragma once

#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocketServer>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

class QWebSocketCorsAuthenticator;

namespace game {

// The loopback ports the movie may reach; the owner adds to it while the relay's thread reads it.
class RelayPorts {
public:
    void Allow(uint16_t port);
    bool Allowed(uint16_t port) const;

private:
    mutable std::mutex m_mutex;
    std::set<uint16_t> m_ports;
};

// The relay's half that lives on its own thread: the WebSocket server and every joined pair of
// sockets. All of its functions run on that thread.
class RelayWorker : public QObject {
public:
    RelayWorker(QString secret, const RelayPorts& ports);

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

    const QString m_secret;
    const RelayPorts& m_ports;
    // The relay listens itself and hands each socket to the WebSocket server for the handshake,
    // so that it can tune the socket first.
    std::unique_ptr<QTcpServer> m_listener;
    std::unique_ptr<QWebSocketServer> m_server;
};

}  // namespace game

#include "game/RelayWorker.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <algorithm>

#include "game/FlashPlayerScheme.h"
#include "game/SocketRelay.h"

namespace game {

namespace {

bool IsLoopbackHost(const QString& host) {
    if (host == "localhost") {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Joins an accepted WebSocket to its TCP connection; each side closes the other.
void Join(QWebSocket* web, QTcpSocket* tcp) {
    // What the movie sends before the TCP connection is up waits here.
    auto early = std::make_shared<QByteArray>();
    QObject::connect(web, &QWebSocket::binaryMessageReceived, tcp,
                     [tcp, early](const QByteArray& bytes) {
                         if (tcp->state() == QAbstractSocket::ConnectedState) {
                             tcp->write(bytes);
                         } else {
                             early->append(bytes);
                         }
                     });
    QObject::connect(tcp, &QTcpSocket::connected, tcp, [tcp, early] {
        tcp->write(*early);
        early->clear();
    });
    // Back-pressure towards the TCP peer: while the page has not taken what was sent, the bytes
    // stay in the kernel and the peer's writes wait, instead of piling up in this process.
    tcp->setReadBufferSize(RelayQueueLimitBytes);
    const auto pump = [web, tcp] {
        // Asks for no more than is there: a read allocates what it is asked for.
        const qint64 count =
            std::min(RelayQueueLimitBytes - web->bytesToWrite(), tcp->bytesAvailable());
        if (count > 0) {
            web->sendBinaryMessage(tcp->read(count));
        }
    };
    QObject::connect(tcp, &QTcpSocket::readyRead, web, pump);
    QObject::connect(web, &QWebSocket::bytesWritten, tcp, pump);
    QObject::connect(tcp, &QTcpSocket::disconnected, web, [web, tcp] {
        if (tcp->bytesAvailable() > 0) {
            web->sendBinaryMessage(tcp->readAll());
        }
        web->close();
    });
    // A peer that closed normally still has bytes here for the page: disconnected sends them
    // first and then closes the page's side.
    QObject::connect(tcp, &QTcpSocket::errorOccurred, web,
                     [web](QAbstractSocket::SocketError error) {
                         if (error != QAbstractSocket::RemoteHostClosedError) {
                             web->close();
                         }
                     });
    QObject::connect(tcp, &QTcpSocket::errorOccurred, tcp, &QObject::deleteLater);
    QObject::connect(web, &QWebSocket::disconnected, tcp, [tcp] { tcp->disconnectFromHost(); });
    QObject::connect(web, &QWebSocket::disconnected, web, &QObject::deleteLater);
    QObject::connect(tcp, &QTcpSocket::disconnected, tcp, &QObject::deleteLater);
}

}  // namespace

void RelayPorts::Allow(uint16_t port) {
    const std::lock_guard lock(m_mutex);
    m_ports.insert(port);
}

bool RelayPorts::Allowed(uint16_t port) const {
    const std::lock_guard lock(m_mutex);
    return m_ports.count(port) != 0;
}

RelayWorker::RelayWorker(QString secret, const RelayPorts& ports)
    : m_secret(std::move(secret)), m_ports(ports) {}

uint16_t RelayWorker::Listen() {
    if (m_listener == nullptr) {
        m_listener = std::make_unique<QTcpServer>();
        connect(m_listener.get(), &QTcpServer::newConnection, this, &RelayWorker::OnNewSocket);
        m_server = std::make_unique<QWebSocketServer>("launcher-flash-relay",
                                                      QWebSocketServer::NonSecureMode);
        connect(m_server.get(), &QWebSocketServer::originAuthenticationRequired, this,
                &RelayWorker::OnOriginCheck);
        connect(m_server.get(), &QWebSocketServer::newConnection, this,
                &RelayWorker::OnNewConnection);
    }
    if (!m_listener->isListening() && !m_listener->listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    return m_listener->serverPort();
}

void RelayWorker::Stop(QThread* home) {
    // Every WebSocket and TCP socket of a pair is a child of the worker; cut their links to each
    // other first so that closing one does not reach for the other mid-destruction. The
    // connections under the WebSockets belong to the listener, which goes last.
    const QObjectList sockets = children();
    for (QObject* socket : sockets) {
        socket->disconnect();
    }
    qDeleteAll(sockets);
    m_server.reset();
    m_listener.reset();
    moveToThread(home);
}

void RelayWorker::OnOriginCheck(QWebSocketCorsAuthenticator* authenticator) {
    authenticator->setAllowed(authenticator->origin() == FlashPageOrigin);
}

bool RelayWorker::Target(const QUrl& requestUrl, QString& host, uint16_t& port) const {
    const QStringList parts = requestUrl.path().split('/');
    if (parts.size() != 4 || !parts[0].isEmpty() || parts[1] != m_secret) {
        return false;
    }
    bool numeric = false;
    const unsigned value = parts[3].toUInt(&numeric);
    if (!numeric || value == 0 || value > 65535 || !IsLoopbackHost(parts[2])) {
        return false;
    }
    host = parts[2];
    port = static_cast<uint16_t>(value);
    return m_ports.Allowed(port);
}

void RelayWorker::OnNewSocket() {
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        // Small messages of the movie go out at once.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_server->handleConnection(socket);
    }
}

void RelayWorker::OnNewConnection() {
    while (QWebSocket* web = m_server->nextPendingConnection()) {
        web->setParent(this);
        QString host;
        uint16_t port = 0;
        if (!Target(web->requestUrl(), host, port)) {
            web->close(QWebSocketProtocol::CloseCodePolicyViolated);
            web->deleteLater();
            continue;
        }
        auto* tcp = new QTcpSocket(this);
        Join(web, tcp);
        tcp->connectToHost(
            host == "localhost" ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(host), port);
        tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }
}

}  // namespace game

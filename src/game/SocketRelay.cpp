/*
 * Relays WebSocket connections from the Flash page to TCP ports on loopback. SocketRelay listens
 * on a loopback port the system picks, and ProxyAddress builds the address the page connects to,
 * with a random secret, a host and a port in its path. The server first admits only the
 * FlashPageOrigin origin; OnNewConnection then checks the path with Target and joins each accepted
 * WebSocket to a new TCP socket. A port must be added with AllowPort before connections to it are
 * accepted, and Listen must succeed before Port and ProxyAddress give a reachable address. Join
 * ties the two sockets together, so that closing either side closes the other.
 */
#include "game/SocketRelay.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <memory>

#include "game/FlashPlayerScheme.h"

namespace game {

namespace {

// Fills 16 bytes from the system generator as four 32-bit words and hex-encodes them, giving a
// 32-character string that Target must find word for word in the request path.
QString RandomSecret() {
    QByteArray bytes(16, Qt::Uninitialized);
    // A count of 4 quint32 words covers all 16 bytes, so none of the uninitialised buffer is left.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return QString::fromLatin1(bytes.toHex());
}

// Only the literal name "localhost" or an address literal in a loopback range passes; any other
// name is never resolved.
bool IsLoopbackHost(const QString& host) {
    if (host == "localhost") {
        return true;
    }
    // A string that is not an address literal gives a null QHostAddress, which the isNull test
    // turns into false.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Joins an accepted WebSocket to its TCP connection; each side closes the other.
void Join(QWebSocket* web, QTcpSocket* tcp) {
    // What the movie sends before the TCP connection is up waits here.
    auto early = std::make_shared<QByteArray>();
    // Messages from the page go straight to TCP once it is connected; before that they are queued
    // in `early`, which both lambdas share.
    QObject::connect(web, &QWebSocket::binaryMessageReceived, tcp,
                     [tcp, early](const QByteArray& bytes) {
                         if (tcp->state() == QAbstractSocket::ConnectedState) {
                             tcp->write(bytes);
                         } else {
                             early->append(bytes);
                         }
                     });
    // Flushing the queue on connect keeps the page's bytes in order, because later messages only
    // bypass the queue once the state reads Connected.
    QObject::connect(tcp, &QTcpSocket::connected, tcp, [tcp, early] {
        tcp->write(*early);
        early->clear();
    });
    // Back-pressure towards the TCP peer: while the page has not taken what was sent, the bytes
    // stay in the kernel and the peer's writes wait, instead of piling up in this process.
    tcp->setReadBufferSize(RelayQueueLimitBytes);
    // Reads at most the room left under RelayQueueLimitBytes in the WebSocket's outgoing queue. If
    // the limit were 1000 and 600 bytes still waited to be sent, at most 400 would be read. Being
    // called on bytesWritten as well as readyRead lets reading resume once the page drains the
    // queue.
    const auto pump = [web, tcp] {
        const qint64 room = RelayQueueLimitBytes - web->bytesToWrite();
        if (room > 0 && tcp->bytesAvailable() > 0) {
            web->sendBinaryMessage(tcp->read(room));
        }
    };
    QObject::connect(tcp, &QTcpSocket::readyRead, web, pump);
    QObject::connect(web, &QWebSocket::bytesWritten, tcp, pump);
    // Whatever is still buffered is sent whole, without the room check, before the page's side is
    // closed.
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
    // When the page's side goes, the TCP side disconnects too, and its own disconnected handler
    // then deletes it.
    QObject::connect(web, &QWebSocket::disconnected, tcp, [tcp] { tcp->disconnectFromHost(); });
    QObject::connect(web, &QWebSocket::disconnected, web, &QObject::deleteLater);
    QObject::connect(tcp, &QTcpSocket::disconnected, tcp, &QObject::deleteLater);
}

}  // namespace

SocketRelay::SocketRelay(QObject* parent)
    : QObject(parent),
      m_server("launcher-flash-relay", QWebSocketServer::NonSecureMode),
      m_secret(RandomSecret()) {
    connect(&m_server, &QWebSocketServer::originAuthenticationRequired, this,
            &SocketRelay::OnOriginCheck);
    connect(&m_server, &QWebSocketServer::newConnection, this, &SocketRelay::OnNewConnection);
}

bool SocketRelay::Listen() {
    // A second call while already listening returns true without binding again; port 0 lets the
    // system choose, and Port reads the choice back.
    return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, 0);
}

// Returns 0 while the server is not listening.
uint16_t SocketRelay::Port() const {
    return m_server.serverPort();
}

// A set, so adding a port twice has no further effect.
void SocketRelay::AllowPort(uint16_t port) {
    m_allowedPorts.insert(port);
}

QString SocketRelay::ProxyAddress(const QString& host, uint16_t port) const {
    return QString("ws://127.0.0.1:%1/%2/%3/%4").arg(Port()).arg(m_secret).arg(host).arg(port);
}

void SocketRelay::OnOriginCheck(QWebSocketCorsAuthenticator* authenticator) {
    // An exact string comparison: any other origin, or none, is refused before the handshake
    // completes.
    authenticator->setAllowed(authenticator->origin() == FlashPageOrigin);
}

bool SocketRelay::Target(const QUrl& requestUrl, QString& host, uint16_t& port) const {
    const QStringList parts = requestUrl.path().split('/');
    if (parts.size() != 4 || !parts[0].isEmpty() || parts[1] != m_secret) {
        return false;
    }
    bool numeric = false;
    // Non-digits fail the parse; 0 and values above 65535 are refused before the narrowing cast.
    const unsigned value = parts[3].toUInt(&numeric);
    if (!numeric || value == 0 || value > 65535 || !IsLoopbackHost(parts[2])) {
        return false;
    }
    // host and port are filled in before the allowed-port test, so they still hold values when
    // that test fails; the caller ignores them on false.
    host = parts[2];
    port = static_cast<uint16_t>(value);
    return m_allowedPorts.count(port) != 0;
}

void SocketRelay::OnNewConnection() {
    // Takes every pending connection, since one signal may cover several.
    while (QWebSocket* web = m_server.nextPendingConnection()) {
        QString host;
        uint16_t port = 0;
        if (!Target(web->requestUrl(), host, port)) {
            // A refused path closes with the policy-violation code and the socket is deleted
            // later.
            web->close(QWebSocketProtocol::CloseCodePolicyViolated);
            web->deleteLater();
            continue;
        }
        // Parented to the relay, so a TCP socket still alive is destroyed together with it.
        auto* tcp = new QTcpSocket(this);
        Join(web, tcp);
        // "localhost" is mapped to the IPv4 loopback address, because a QHostAddress built from a
        // name would be null.
        tcp->connectToHost(
            host == "localhost" ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(host), port);
    }
}

}  // namespace game

/*
 * Bridges WebSockets from the player page to TCP connections. OnNewSocket takes each loopback
 * connection and hands it to the WebSocket server. OnOriginCheck admits only the player page's
 * origin. OnNewConnection reads the host and port from the URL path behind the secret, checks them
 * against RelayTargets and the open-socket limit, and joins the pair. Loopback targets connect at
 * once, while listed remote hosts pass through ConnectRemote, OnResolved and WithPolicy, which
 * shares and remembers one policy check per target, before ConnectTcp connects.
 */
#include "player/RelayWorker.h"

#include <QHostInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <algorithm>

#include "player/FlashPlayerScheme.h"
#include "socketrules/LocalAddress.h"
#include "support/Log.h"

namespace game {

namespace {

// "localhost" is accepted by name; any other text must parse as an address, so a host name that
// only resolves to loopback does not count here.
bool IsLoopbackHost(const QString& host) {
    if (host == "localhost") {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// "host:port", the key used for listed targets, pending checks and remembered outcomes.
QString TargetName(const QString& host, uint16_t port) {
    return host + ':' + QString::number(port);
}

void LogSocket(int level, const QString& host, uint16_t port, const QString& what) {
    hoplib::Log(level, L"socket to %ls %ls", TargetName(host, port).toStdWString().c_str(),
                what.toStdWString().c_str());
}

// Logs the reason, closes the WebSocket with the policy-violation code and schedules both sockets
// for deletion; every caller returns or moves on right after.
void Refuse(QWebSocket* web, QTcpSocket* tcp, const QString& host, uint16_t port,
            const QString& reason) {
    LogSocket(hoplib::LogLevelError, host, port, "refused: " + reason);
    web->close(QWebSocketProtocol::CloseCodePolicyViolated);
    web->deleteLater();
    tcp->deleteLater();
}

// Joins an accepted WebSocket to its TCP connection; each side closes the other.
void Join(QWebSocket* web, QTcpSocket* tcp) {
    // What the movie sends before the TCP connection is up waits here, up to the relay's queue
    // limit.
    auto early = std::make_shared<QByteArray>();
    QObject::connect(web, &QWebSocket::binaryMessageReceived, tcp,
                     [web, tcp, early](const QByteArray& bytes) {
                         // Bytes that arrive before the TCP connection is up are queued. For
                         // example, with 1 MiB queued already, one more byte closes the page's
                         // socket with the too-much-data code.
                         if (tcp->state() == QAbstractSocket::ConnectedState) {
                             tcp->write(bytes);
                         } else if (early->size() + bytes.size() <= RelayQueueLimitBytes) {
                             early->append(bytes);
                         } else {
                             web->close(QWebSocketProtocol::CloseCodeTooMuchData);
                         }
                     });
    // The early bytes are written first, so the order in which the movie sent them is kept.
    QObject::connect(tcp, &QTcpSocket::connected, tcp, [tcp, early] {
        tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        tcp->write(*early);
        early->clear();
    });
    // Back-pressure towards the TCP peer: while the page has not taken what was sent, the bytes
    // stay in the kernel and the peer's writes wait, instead of piling up in this process.
    tcp->setReadBufferSize(RelayQueueLimitBytes);
    // Runs on both readyRead and bytesWritten: new TCP data goes out while there is room, and room
    // freed on the WebSocket lets waiting TCP data out. For example, with 900 KiB still to be
    // written to the WebSocket and 500 KiB waiting on TCP, 124 KiB is sent.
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
    // Whatever is still buffered reaches the page before its side is closed.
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
    // A TCP side that never connected has no disconnect to wait for.
    QObject::connect(web, &QWebSocket::disconnected, tcp, [tcp] {
        if (tcp->state() == QAbstractSocket::ConnectedState) {
            // A graceful close; the TCP disconnected signal then schedules the socket's deletion.
            tcp->disconnectFromHost();
        } else {
            tcp->abort();
            tcp->deleteLater();
        }
    });
    QObject::connect(web, &QWebSocket::disconnected, web, &QObject::deleteLater);
    QObject::connect(tcp, &QTcpSocket::disconnected, tcp, &QObject::deleteLater);
}

// Connects to a listed game server; a connection not up within ConnectTimeoutMs is given up.
void ConnectTcp(QWebSocket* web, QTcpSocket* tcp, const QHostAddress& address, const QString& host,
                uint16_t port) {
    QObject::connect(tcp, &QTcpSocket::errorOccurred, tcp,
                     [tcp, host, port](QAbstractSocket::SocketError error) {
                         if (error != QAbstractSocket::RemoteHostClosedError) {
                             LogSocket(hoplib::LogLevelError, host, port,
                                       "failed: " + tcp->errorString());
                         }
                     });
    // The QPointer covers a WebSocket deleted before the timer fires; with tcp as the context, the
    // call is dropped if tcp is gone first.
    QTimer::singleShot(ConnectTimeoutMs, tcp, [web = QPointer(web), tcp, host, port] {
        if (tcp->state() == QAbstractSocket::ConnectedState) {
            return;
        }
        LogSocket(hoplib::LogLevelError, host, port,
                  QString("failed: no connection within %1 s").arg(ConnectTimeoutMs / 1000));
        // Cutting all of tcp's signal links first keeps the abort from running Join's handlers and
        // the logging handler.
        tcp->disconnect();
        tcp->abort();
        tcp->deleteLater();
        if (web != nullptr) {
            web->close();
        }
    });
    tcp->connectToHost(address, port);
}

}  // namespace

void RelayTargets::AllowLoopbackPort(uint16_t port) {
    const std::lock_guard lock(m_mutex);
    m_loopbackPorts.insert(port);
}

void RelayTargets::AllowTarget(const QString& host, uint16_t port) {
    const std::lock_guard lock(m_mutex);
    m_targets.insert(TargetName(host, port));
}

bool RelayTargets::LoopbackPortAllowed(uint16_t port) const {
    const std::lock_guard lock(m_mutex);
    return m_loopbackPorts.count(port) != 0;
}

bool RelayTargets::TargetListed(const QString& host, uint16_t port) const {
    const std::lock_guard lock(m_mutex);
    return m_targets.contains(TargetName(host, port));
}

RelayWorker::RelayWorker(QString secret, const RelayTargets& targets)
    : m_secret(std::move(secret)), m_targets(targets) {}

// Builds the listener and the server only once; a later call listens again only if needed and
// returns the port.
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
    // Listens on loopback only; port 0 lets the system choose.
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
    // The PolicyFetch objects are children of the worker too and were deleted above; the waiters
    // queued for them are dropped here.
    m_pendingPolicies.clear();
    m_server.reset();
    m_listener.reset();
    // Moved back so that the owner's thread can delete the worker after this thread has ended.
    moveToThread(home);
}

void RelayWorker::OnOriginCheck(QWebSocketCorsAuthenticator* authenticator) {
    // An exact comparison with the player page's origin; the handshake of any other origin is
    // refused.
    authenticator->setAllowed(authenticator->origin() == FlashPageOrigin);
}

// Expects "/SECRET/HOST/PORT", which splits into an empty first part, the secret, a non-empty host
// and a port from 1 to 65535. With secret "abc", "/abc/localhost/5000" gives host "localhost" and
// port 5000; a trailing slash makes five parts and fails.
bool RelayWorker::Target(const QUrl& requestUrl, QString& host, uint16_t& port) const {
    const QStringList parts = requestUrl.path().split('/');
    if (parts.size() != 4 || !parts[0].isEmpty() || parts[1] != m_secret || parts[2].isEmpty()) {
        return false;
    }
    bool numeric = false;
    const unsigned value = parts[3].toUInt(&numeric);
    if (!numeric || value == 0 || value > 65535) {
        return false;
    }
    host = parts[2];
    port = static_cast<uint16_t>(value);
    return true;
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
        // Parented to the worker so that Stop finds and deletes it.
        web->setParent(this);
        QString host;
        uint16_t port = 0;
        if (!Target(web->requestUrl(), host, port)) {
            web->close(QWebSocketProtocol::CloseCodePolicyViolated);
            web->deleteLater();
            continue;
        }
        // Created before the checks so that Refuse can delete both sockets alike.
        auto* tcp = new QTcpSocket(this);
        // A loopback host counts only on a port allowed for loopback; otherwise host and port must
        // be listed exactly as the URL spells them.
        const bool loopback = IsLoopbackHost(host) && m_targets.LoopbackPortAllowed(port);
        if (!loopback && !m_targets.TargetListed(host, port)) {
            Refuse(web, tcp, host, port, "not among the package's socket targets");
            continue;
        }
        // The limit counts joined pairs; the count drops when a WebSocket is destroyed, however it
        // was closed.
        if (m_openSockets >= MaxOpenSockets) {
            Refuse(web, tcp, host, port,
                   QString("%1 sockets of the movie are open already").arg(MaxOpenSockets));
            continue;
        }
        ++m_openSockets;
        connect(web, &QObject::destroyed, this, [this] { --m_openSockets; });
        Join(web, tcp);
        if (loopback) {
            // Loopback targets skip the lookup and the policy check.
            tcp->connectToHost(
                host == "localhost" ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(host),
                port);
        } else {
            ConnectRemote(web, tcp, host, port);
        }
    }
}

void RelayWorker::ConnectRemote(QWebSocket* web, QTcpSocket* tcp, const QString& host,
                                uint16_t port) {
    const QHostAddress literal(host);
    // A literal address needs no lookup.
    if (!literal.isNull()) {
        OnResolved(web, tcp, host, port, {literal});
        return;
    }
    // With tcp as the context, the result is dropped if tcp goes first; the QPointer covers a
    // WebSocket deleted in the meantime.
    QHostInfo::lookupHost(host, tcp,
                          [this, web = QPointer(web), tcp, host, port](const QHostInfo& info) {
                              if (web != nullptr) {
                                  OnResolved(web, tcp, host, port, info.addresses());
                              }
                          });
}

void RelayWorker::OnResolved(QWebSocket* web, QTcpSocket* tcp, const QString& host, uint16_t port,
                             const QList<QHostAddress>& addresses) {
    if (addresses.isEmpty()) {
        Refuse(web, tcp, host, port, host + " does not resolve");
        return;
    }
    // A loopback address the operator wrote out is meant; a name that leads to a local address
    // would reach this machine's services from outside.
    const bool literalLoopback = QHostAddress(host).isLoopback();
    // Any local address among the results refuses the connection, not only the first one.
    if (!literalLoopback && std::any_of(addresses.begin(), addresses.end(), IsLocalAddress)) {
        Refuse(web, tcp, host, port, host + " resolves to a local address");
        return;
    }
    // Only the first address is checked for a policy and connected to.
    const QHostAddress address = addresses.front();
    WithPolicy(address, host, port, tcp,
               [web = QPointer(web), tcp, address, host, port](const PolicyOutcome& outcome) {
                   if (web == nullptr) {
                       return;
                   }
                   if (!outcome.allowed) {
                       Refuse(web, tcp, host, port,
                              "no socket policy allows it (" + outcome.reason + ")");
                       return;
                   }
                   ConnectTcp(web, tcp, address, host, port);
               });
}

void RelayWorker::WithPolicy(const QHostAddress& address, const QString& host, uint16_t port,
                             QTcpSocket* tcp, std::function<void(const PolicyOutcome&)> then) {
    const QString target = TargetName(host, port);
    // A remembered outcome, allowed or refused, answers at once without asking the host again.
    if (const std::optional<PolicyOutcome> known = KnownPolicyOutcome(target)) {
        then(*known);
        return;
    }
    // The waiter is dropped with its TCP socket (the movie closed it meanwhile).
    auto waiter = [tcp = QPointer(tcp), then = std::move(then)](const PolicyOutcome& outcome) {
        if (tcp != nullptr) {
            then(outcome);
        }
    };
    auto& waiting = m_pendingPolicies[target];
    waiting.push_back(std::move(waiter));
    // A check for this target is already under way; this waiter gets its result.
    if (waiting.size() > 1) {
        return;
    }
    CheckSocketPolicy(
        address, port, this, [this, target, host, port](const PolicyOutcome& outcome) {
            // Kept before the waiters run, so later connections use it as well; refused outcomes
            // are kept too, for the life of the process.
            KeepPolicyOutcome(target, outcome);
            if (outcome.allowed) {
                LogSocket(hoplib::LogLevelProgress, host, port, "allowed by " + outcome.reason);
            }
            // take removes the entry, so no waiter is called twice and no entry stays behind once
            // all of them have run.
            for (const auto& waiter : m_pendingPolicies.take(target)) {
                waiter(outcome);
            }
        });
}

}  // namespace game

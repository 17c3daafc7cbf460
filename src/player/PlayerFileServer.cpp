/*
 * Serves files from one folder over HTTP/1.1 on a loopback port that the system picks. Listen
 * draws the secret and starts the server only once. OnConnection wires each accepted socket so
 * that every readyRead reaches Answer. Answer waits for the whole request head, then gives each
 * connection exactly one reply, the named file or a 404, and closes it; any bytes sent after that
 * are read and dropped.
 */
#include "player/PlayerFileServer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include "player/FlashPlayerScheme.h"

namespace game {

namespace {

// A request head with no blank line within this many bytes aborts the connection.
constexpr qsizetype MaxRequestHeadBytes = 8 * 1024;
// Four random 64-bit numbers, written in hex without padding, make the secret part of the path, so
// it is at most 64 hex digits long.
constexpr int SecretWords = 4;

// The type is chosen from the ending of the request path: .wasm and .js get their own types, and
// anything else is sent as octet-stream.
QByteArray ContentType(const QString& name) {
    if (name.endsWith(".wasm")) {
        return "application/wasm";
    }
    if (name.endsWith(".js")) {
        return "application/javascript";
    }
    return "application/octet-stream";
}

// Accepts only a bare name inside the player folder: no separator of either kind and no leading
// dot, so neither ".." nor hidden files can be reached.
bool IsPlainName(const QString& name) {
    return !name.isEmpty() && !name.contains('/') && !name.contains('\\') && !name.startsWith('.');
}

QByteArray Head(const QByteArray& status, const QByteArray& type, qsizetype length) {
    // The page's origin reads the answer; the file names carry the content's hash.
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(length) +
           "\r\nAccess-Control-Allow-Origin: " + FlashPageOrigin +
           "\r\nCache-Control: private, max-age=31536000, immutable\r\nConnection: close\r\n\r\n";
}

}  // namespace

PlayerFileServer::PlayerFileServer(QString playerDir, QObject* parent)
    : QObject(parent), m_playerDir(std::move(playerDir)) {}

bool PlayerFileServer::Listen() {
    // A second call starts nothing new and only reports whether the first server still listens.
    if (m_server != nullptr) {
        return m_server->isListening();
    }
    for (int i = 0; i < SecretWords; ++i) {
        m_secret += QString::number(QRandomGenerator::system()->generate64(), 16);
    }
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &PlayerFileServer::OnConnection);
    // Port 0 lets the system choose; BaseAddress reads the chosen port back.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QString PlayerFileServer::BaseAddress() const {
    if (m_server == nullptr || !m_server->isListening()) {
        return {};
    }
    return QString("http://127.0.0.1:%1/%2/").arg(m_server->serverPort()).arg(m_secret);
}

void PlayerFileServer::OnConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
    }
}

void PlayerFileServer::Answer(QTcpSocket* socket) {
    // Each connection gets one answer; anything it sends afterwards is drained so that unread data
    // does not pile up.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // peek leaves the bytes in place so the request line can still be read once the head is
    // complete; a partial head just waits for the next readyRead.
    const qsizetype headEnd = socket->peek(MaxRequestHeadBytes).indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (socket->bytesAvailable() >= MaxRequestHeadBytes) {
            socket->abort();
        }
        return;
    }
    socket->setProperty("answered", true);
    const QList<QByteArray> requestLine =
        socket->readLine(MaxRequestHeadBytes).trimmed().split(' ');
    socket->readAll();
    const QByteArray prefix = "/" + m_secret.toLatin1() + "/";
    QByteArray body;
    bool found = false;
    // Only "GET <prefix><name> <version>" passes; a path without the current secret falls through
    // to the 404 branch.
    if (requestLine.size() == 3 && requestLine[0] == "GET" && requestLine[1].startsWith(prefix)) {
        const QString name = QString::fromLatin1(requestLine[1].mid(prefix.size()));
        // The name is taken from the path as sent, with no percent-decoding, and IsPlainName must
        // accept it before the file is opened.
        QFile file(m_playerDir + "/" + name);
        if (IsPlainName(name) && file.open(QIODevice::ReadOnly)) {
            body = file.readAll();
            found = true;
        }
    }
    if (found) {
        socket->write(Head("200 OK", ContentType(requestLine[1]), body.size()));
        socket->write(body);
    } else {
        socket->write(Head("404 Not Found", "text/plain", 0));
    }
    // This matches the "Connection: close" in the head: the socket closes once the written bytes
    // drain.
    socket->disconnectFromHost();
}

}  // namespace game

/*
 * Checks that game::SocketRelay bridges a WebSocket client to a local TCP port only when origin,
 * host, port and path all match what it allows. Each test's fixture starts the relay listening,
 * then allows the echo server's port, so a client that opens the relay's proxy address with the
 * expected Origin header gets its bytes echoed back. The refusal test reuses that allowed port and
 * counts the echo server's connections, so any refused client that still got through would show as
 * a nonzero count.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QWebSocket>

#include "game/FlashPlayerScheme.h"
#include "game/SocketRelay.h"

namespace {

// Pumps the event loop in 10 ms slices with a 1 ms sleep between them. The last check comes after
// the loop, so a condition that turns true just at the deadline still counts.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

// A TCP server that echoes what it gets and counts its connections.
struct EchoServer {
    EchoServer() {
        // Port 0 lets the system pick a free loopback port; tests read it back through
        // serverPort().
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            ++connections;
            QTcpSocket* peer = server.nextPendingConnection();
            // Writes each chunk straight back, so the client receives exactly what it sent, e.g.
            // "ping".
            QObject::connect(peer, &QTcpSocket::readyRead,
                             [peer] { peer->write(peer->readAll()); });
        });
    }
    QTcpServer server;
    int connections = 0;
};

struct Client {
    Client(const QString& address, const QString& origin) {
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray& bytes) { received += bytes; });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        // The Origin header is what the refusal cases vary, so it is set on the request before the
        // handshake opens.
        QNetworkRequest request{QUrl(address)};
        request.setRawHeader("Origin", origin.toUtf8());
        socket.open(request);
    }
    QWebSocket socket;
    QByteArray received;
    bool closed = false;
};

class RelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(relay.Listen());
        relay.AllowPort(echo.server.serverPort());
    }
    game::SocketRelay relay;
    EchoServer echo;
};

}  // namespace

TEST_F(RelayTest, PageOriginReachesAnAllowedLoopbackPort) {
    Client client(relay.ProxyAddress("localhost", echo.server.serverPort()), game::FlashPageOrigin);
    ASSERT_TRUE(WaitFor([&] { return client.socket.state() == QAbstractSocket::ConnectedState; }));
    client.socket.sendBinaryMessage("ping");
    EXPECT_TRUE(WaitFor([&] { return client.received == "ping"; }));
    // Closing the WebSocket closes the TCP side.
    client.socket.close();
    EXPECT_TRUE(WaitFor([&] { return client.closed; }));
}

TEST_F(RelayTest, RefusesForeignOriginsHostsPortsAndPaths) {
    const uint16_t port = echo.server.serverPort();
    QStringList parts = relay.ProxyAddress("localhost", port).split('/');
    // Splitting the address on '/' leaves the first path segment at index 3. Zeros of the same
    // length change only its content, not its shape.
    parts[3] = QString(parts[3].size(), '0');
    const QString wrongSecret = parts.join('/');
    const std::pair<QString, QString> refused[] = {
        {relay.ProxyAddress("localhost", port), "http://example.com"},
        {relay.ProxyAddress("localhost", port), "null"},
        {relay.ProxyAddress("10.0.0.1", port), game::FlashPageOrigin},
        {relay.ProxyAddress("example.com", port), game::FlashPageOrigin},
        {relay.ProxyAddress("localhost", static_cast<uint16_t>(port + 1)), game::FlashPageOrigin},
        {wrongSecret, game::FlashPageOrigin},
    };
    for (const auto& [address, origin] : refused) {
        Client client(address, origin);
        // A refused client either reports its closing or never leaves the unconnected state.
        EXPECT_TRUE(WaitFor([&] {
            return client.closed || client.socket.state() == QAbstractSocket::UnconnectedState;
        })) << address.toStdString();
        client.socket.sendBinaryMessage("ping");
        // Waits 100 ms for an echo that must not come.
        WaitFor([] { return false; }, 100);
        EXPECT_TRUE(client.received.isEmpty());
    }
    // Zero connections means no refused case ever reached the TCP side, not even briefly.
    EXPECT_EQ(echo.connections, 0);
}

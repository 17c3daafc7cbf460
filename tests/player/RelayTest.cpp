/*
 * Tests game::SocketRelay, which accepts WebSocket connections from the player page and relays
 * their binary messages to TCP servers on allowed loopback ports or listed targets. Local Qt
 * servers echo data or answer socket policy requests. Client opens a QWebSocket with a chosen
 * Origin, and RawWebSocket speaks the protocol over a plain socket so a test decides when it
 * reads. The tests cover the checks on origin, host, port and path, the policy lookup, the open
 * socket limit, message order, teardown and back-pressure. All of it runs on the Qt event loop
 * through WaitFor, except FloodServer's writer thread.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "player/FlashPlayerScheme.h"
#include "player/SocketRelay.h"
#include "testing/LogRecorder.h"
#include "testing/LoopbackListener.h"

namespace {

// Polls done() while processing events in 10 ms slices, then checks done() once more, so a
// condition met right at the deadline still counts.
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
        // connections counts accepted TCP sockets and closed counts peers that disconnected; tests
        // compare both with the relay connections they expect.
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            ++connections;
            QTcpSocket* peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead,
                             [peer] { peer->write(peer->readAll()); });
            QObject::connect(peer, &QTcpSocket::disconnected, [this] { ++closed; });
        });
    }
    QTcpServer server;
    int connections = 0;
    int closed = 0;
};

struct Client {
    // Signals are connected before open so that no message or close is missed; Origin is set
    // explicitly because the relay checks it.
    Client(const QString& address, const QString& origin) {
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray& bytes) { received += bytes; });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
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
        // Each fixture listens and allows only the echo server's port; any other port or target
        // must be allowed by the test itself.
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

namespace {

// An echo server that answers a socket policy request on its own port, as game servers do.
struct PolicyEchoServer {
    // toPorts goes into the to-ports attribute of the policy it answers, where "*" allows every
    // port.
    explicit PolicyEchoServer(const QString& toPorts) {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this, toPorts] {
            QTcpSocket* peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [this, peer, toPorts] {
                const QByteArray got = peer->readAll();
                // A policy request gets the policy document, one NUL byte and a close; any other
                // data is echoed, so one port serves both the policy and the game connection.
                if (got.startsWith("<policy-file-request/>")) {
                    ++policyRequests;
                    peer->write("<cross-domain-policy><allow-access-from domain=\"*\" to-ports=\"" +
                                toPorts.toUtf8() + "\"/></cross-domain-policy>");
                    peer->write(QByteArray(1, '\0'));
                    peer->disconnectFromHost();
                } else {
                    peer->write(got);
                }
            });
        });
    }
    uint16_t Port() const { return server.serverPort(); }
    QTcpServer server;
    int policyRequests = 0;
};

// Sends once the WebSocket is open, as the player does right after the movie's connect.
bool SendWhenOpen(Client& client, const QByteArray& bytes) {
    // False when the socket does not connect within WaitFor's default 5 s.
    if (!WaitFor([&] { return client.socket.state() == QAbstractSocket::ConnectedState; })) {
        return false;
    }
    client.socket.sendBinaryMessage(bytes);
    return true;
}

// A refusal is a disconnect signal or a socket back in UnconnectedState within 15 s, time enough
// for the relay to try port 843 and then the target port.
bool Refused(Client& client) {
    return WaitFor(
        [&] { return client.closed || client.socket.state() == QAbstractSocket::UnconnectedState; },
        15000);
}

}  // namespace

// Loopback addresses the package lists go through the socket policy check like any game server;
// the machine has nothing on port 843, so the policy comes from the target port itself.
TEST_F(RelayTest, ListedTargetNeedsItsSocketPolicyWhichIsAskedOnce) {
    testsupport::LogRecorder log;
    PolicyEchoServer game("*");
    // Listed with AllowTarget rather than AllowPort, so the connection has to pass the socket
    // policy check.
    relay.AllowTarget("127.0.0.1", game.Port());
    // Two rounds: with one policy request counted afterwards, the second connection goes ahead on
    // the first answer.
    for (int round = 0; round < 2; ++round) {
        Client client(relay.ProxyAddress("127.0.0.1", game.Port()), game::FlashPageOrigin);
        // Sent at once: it waits for the policy check and the connection.
        ASSERT_TRUE(SendWhenOpen(client, "hello"));
        ASSERT_TRUE(WaitFor([&] { return client.received == "hello"; }, 15000)) << round;
    }
    EXPECT_EQ(game.policyRequests, 1);
    EXPECT_TRUE(log.Contains(QString("socket to 127.0.0.1:%1 allowed by the policy on port %1")
                                 .arg(game.Port())
                                 .toStdWString()));

    // This policy allows only game.Port(), not its own port, so a connection to otherPorts is
    // refused.
    PolicyEchoServer otherPorts(QString::number(game.Port()));
    relay.AllowTarget("127.0.0.1", otherPorts.Port());
    Client refusedByPolicy(relay.ProxyAddress("127.0.0.1", otherPorts.Port()),
                           game::FlashPageOrigin);
    // The result is ignored; the refusal may come before or after the socket opens.
    SendWhenOpen(refusedByPolicy, "hello");
    EXPECT_TRUE(Refused(refusedByPolicy));
    EXPECT_TRUE(refusedByPolicy.received.isEmpty());
    EXPECT_TRUE(log.WaitFor(QString("socket to 127.0.0.1:%1 refused: no socket policy allows it "
                                    "(port 843: connection refused; port %1: its policy does not "
                                    "allow port %1)")
                                .arg(otherPorts.Port())
                                .toStdWString()));

    // A server that answers the policy request with the request itself has no policy; the
    // movie's connection never reaches it.
    EchoServer noPolicy;
    // EchoServer echoes the policy request back, and that answer holds no policy.
    relay.AllowTarget("127.0.0.1", noPolicy.server.serverPort());
    Client refusedWithoutPolicy(relay.ProxyAddress("127.0.0.1", noPolicy.server.serverPort()),
                                game::FlashPageOrigin);
    EXPECT_TRUE(Refused(refusedWithoutPolicy));
    EXPECT_TRUE(log.WaitFor(QString("port %1: no socket policy in the answer)")
                                .arg(noPolicy.server.serverPort())
                                .toStdWString()));
    // The one connection is the policy request; the movie's own connection is never made.
    EXPECT_EQ(noPolicy.connections, 1);
}

TEST_F(RelayTest, ListedNameLeadingToThisMachineIsRefused) {
    testsupport::LogRecorder log;
    PolicyEchoServer game("*");
    // localhost is listed, but the relay refuses it because the name resolves to a local address,
    // before it asks for any policy.
    relay.AllowTarget("localhost", game.Port());
    Client client(relay.ProxyAddress("localhost", game.Port()), game::FlashPageOrigin);
    EXPECT_TRUE(Refused(client));
    EXPECT_TRUE(log.WaitFor(QString("socket to localhost:%1 refused: localhost resolves to a local "
                                    "address")
                                .arg(game.Port())
                                .toStdWString()));
    EXPECT_EQ(game.policyRequests, 0);
}

TEST_F(RelayTest, AtMostSixtyFourSocketsAreOpenAtOnce) {
    std::vector<std::unique_ptr<Client>> clients;
    // Opens MaxOpenSockets clients and waits until each one has its TCP connection at the echo
    // server.
    for (int i = 0; i < game::MaxOpenSockets; ++i) {
        clients.push_back(std::make_unique<Client>(
            relay.ProxyAddress("127.0.0.1", echo.server.serverPort()), game::FlashPageOrigin));
    }
    ASSERT_TRUE(WaitFor([&] { return echo.connections == game::MaxOpenSockets; }, 20000));
    // One more client is refused while all the others are open.
    Client extra(relay.ProxyAddress("127.0.0.1", echo.server.serverPort()), game::FlashPageOrigin);
    EXPECT_TRUE(Refused(extra));
    // Once one closes, a new one may open.
    clients.front()->socket.close();
    // Waiting for the TCP side to close shows that the relay has released that socket's slot.
    ASSERT_TRUE(WaitFor([&] { return echo.closed == 1; }));
    Client next(relay.ProxyAddress("127.0.0.1", echo.server.serverPort()), game::FlashPageOrigin);
    ASSERT_TRUE(SendWhenOpen(next, "ping"));
    EXPECT_TRUE(WaitFor([&] { return next.received == "ping"; }));
    // The refused extra client never reached the echo server, so the count is one above the limit.
    EXPECT_EQ(echo.connections, game::MaxOpenSockets + 1);
}

TEST_F(RelayTest, ManyMessagesBothWaysArriveWholeAndInOrder) {
    Client client(relay.ProxyAddress("127.0.0.1", echo.server.serverPort()), game::FlashPageOrigin);
    ASSERT_TRUE(WaitFor([&] { return client.socket.state() == QAbstractSocket::ConnectedState; }));
    // Sent at once, likely before the relay's TCP side is connected: the early ones wait there.
    QByteArray sent;
    for (int i = 0; i < 300; ++i) {
        // Message i is the decimal text of i repeated 1 + (i * 37) % 900 times, then '|'; for i =
        // 2 that is 75 twos, and messages run up to 2701 bytes.
        const QByteArray message = QByteArray::number(i).repeated(1 + (i * 37) % 900) + '|';
        sent += message;
        client.socket.sendBinaryMessage(message);
    }
    // Waits until at least as many bytes as were sent have arrived, then compares the whole stream
    // for content and order.
    EXPECT_TRUE(WaitFor([&] { return client.received.size() >= sent.size(); }, 20000));
    EXPECT_EQ(client.received, sent);
}

TEST(RelayLifetime, DestroyedWithConnectionsOpenClosesBothSides) {
    EchoServer echo;
    // The relay is held in a unique_ptr so it can be destroyed while its connections are open.
    auto relay = std::make_unique<game::SocketRelay>();
    ASSERT_TRUE(relay->Listen());
    relay->AllowPort(echo.server.serverPort());
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<Client>(
            relay->ProxyAddress("localhost", echo.server.serverPort()), game::FlashPageOrigin));
    }
    for (const auto& client : clients) {
        ASSERT_TRUE(
            WaitFor([&] { return client->socket.state() == QAbstractSocket::ConnectedState; }));
        client->socket.sendBinaryMessage("ping");
        ASSERT_TRUE(WaitFor([&] { return client->received == "ping"; }));
    }
    // Destroying the relay must close all three TCP peers and all three WebSockets.
    relay.reset();
    EXPECT_TRUE(WaitFor([&] {
        return echo.closed == 3 &&
               std::all_of(clients.begin(), clients.end(), [](const auto& client) {
                   return client->socket.state() == QAbstractSocket::UnconnectedState;
               });
    }));
}

TEST_F(RelayTest, RefusesForeignOriginsHostsPortsAndPaths) {
    const uint16_t port = echo.server.serverPort();
    // The first path segment of the address is replaced by as many '0's, so the address keeps its
    // shape but that segment no longer matches.
    QStringList parts = relay.ProxyAddress("localhost", port).split('/');
    parts[3] = QString(parts[3].size(), '0');
    const QString wrongSecret = parts.join('/');
    // Each pair fails one check: a foreign or null Origin, a non-loopback or unknown host, a port
    // that is not allowed, or the changed path.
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
        EXPECT_TRUE(WaitFor([&] {
            return client.closed || client.socket.state() == QAbstractSocket::UnconnectedState;
        })) << address.toStdString();
        // Sends anyway after the close and waits 100 ms; nothing may come back.
        client.socket.sendBinaryMessage("ping");
        WaitFor([] { return false; }, 100);
        EXPECT_TRUE(client.received.isEmpty());
    }
    EXPECT_EQ(echo.connections, 0);
}

namespace {

// 64 MiB for the flood that is held back, 8 MiB for the one read slowly, and 64 KiB socket buffers
// on both ends.
constexpr size_t FloodBytes = 64u << 20;
// Read slowly to its end, so that the relay still holds bytes for the page when the peer's close
// arrives.
constexpr size_t SlowFloodBytes = 8u << 20;
constexpr size_t SmallSocketBufferBytes = 64u << 10;

uint8_t FloodByte(size_t at) {
    // Values cycle from 0 to 250, so byte 251 is 0 again; the test checks every position against
    // this pattern.
    return static_cast<uint8_t>(at % 251);
}

// Writes bytes of a known pattern to its one peer as fast as the peer takes them, from its
// own thread, with a small send buffer so that what it has sent is close to what left the kernel.
class FloodServer {
public:
    explicit FloodServer(size_t total) : m_total(total) {
        m_thread = std::thread([this] {
            // Accepts one peer from its own thread; a negative result ends the thread without
            // sending anything.
            const int peer = m_listener.Accept();
            if (peer < 0) {
                return;
            }
            const int small = SmallSocketBufferBytes;
            setsockopt(peer, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
            std::vector<uint8_t> chunk(16384);
            // Writes until the total is sent or a write fails; m_sent is atomic so the test thread
            // can read progress through Sent().
            while (m_sent < m_total) {
                const size_t count = std::min(chunk.size(), m_total - m_sent);
                for (size_t i = 0; i < count; ++i) {
                    chunk[i] = FloodByte(m_sent + i);
                }
                const ssize_t n = write(peer, chunk.data(), count);
                if (n <= 0) {
                    break;
                }
                m_sent += static_cast<size_t>(n);
            }
            // Closing after the last byte is the peer close that the relay must pass on only after
            // all the data.
            close(peer);
        });
    }
    // Joined here, so the thread ends before m_listener and m_sent, which it uses, are destroyed.
    ~FloodServer() {
        m_listener.Shutdown();
        m_thread.join();
    }
    uint16_t Port() const { return static_cast<uint16_t>(m_listener.Port()); }
    size_t Sent() const { return m_sent; }

private:
    size_t m_total;
    testsupport::LoopbackListener m_listener;
    std::atomic<size_t> m_sent{0};
    std::thread m_thread;
};

// A WebSocket client on a plain socket, so the test decides when it reads.
class RawWebSocket {
public:
    RawWebSocket(uint16_t port, const QUrl& address) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        const int small = SmallSocketBufferBytes;
        // The small receive buffer keeps little data in the kernel once the test stops reading.
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        peer.sin_port = htons(port);
        ::connect(m_fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
        // Connects while still blocking, then switches to non-blocking, so recv in Read returns at
        // once when nothing is waiting.
        fcntl(m_fd, F_SETFL, O_NONBLOCK);
        // A hand-written upgrade request for the relay address's path, sent with the player page's
        // origin.
        const std::string request = "GET " + address.path().toStdString() +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                    "Connection: Upgrade\r\n"
                                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                    "Sec-WebSocket-Version: 13\r\nOrigin: " +
                                    std::string(game::FlashPageOrigin) + "\r\n\r\n";
        send(m_fd, request.data(), request.size(), MSG_NOSIGNAL);
    }
    ~RawWebSocket() { close(m_fd); }

    // Reads some of what is there and unpacks whole frames; false once the peer has closed.
    bool Read(int maxReads = 16) {
        char buffer[16384];
        // Makes up to maxReads recv calls: 0 marks the peer closed, and a negative result, such as
        // nothing waiting, ends the loop.
        for (int reads = 0; reads < maxReads; ++reads) {
            const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
            if (n == 0) {
                m_peerClosed = true;
            }
            if (n <= 0) {
                break;
            }
            m_input.append(buffer, static_cast<size_t>(n));
        }
        Unpack();
        if (m_peerClosed) {
            return false;
        }
        // True while the connection is open; false after the peer's close or once a close frame
        // has been unpacked.
        return !m_closeFrame;
    }
    const std::vector<uint8_t>& Payload() const { return m_payload; }
    bool Upgraded() const { return m_upgraded; }

private:
    void Unpack() {
        if (!m_upgraded) {
            // Nothing is unpacked until the response header is complete; the upgrade counts only
            // if the status line starts with HTTP/1.1 101, and the header is removed either way.
            const size_t end = m_input.find("\r\n\r\n");
            if (end == std::string::npos) {
                return;
            }
            m_upgraded = m_input.rfind("HTTP/1.1 101", 0) == 0;
            m_input.erase(0, end + 4);
        }
        for (;;) {
            if (m_input.size() < 2) {
                return;
            }
            const auto byte = [this](size_t at) { return static_cast<uint8_t>(m_input[at]); };
            size_t header = 2;
            // A 7-bit length of 126 means a 16-bit length in bytes 2 and 3, and 127 means a 64-bit
            // length in bytes 2 to 9; for example 0x7E 0x01 0x00 gives header 4 and length 256.
            uint64_t length = byte(1) & 0x7F;
            if (length == 126) {
                header = 4;
                length = m_input.size() < 4 ? 0 : (byte(2) << 8) | byte(3);
            } else if (length == 127) {
                header = 10;
                length = 0;
                for (size_t i = 2; i < 10 && m_input.size() >= 10; ++i) {
                    length = (length << 8) | byte(i);
                }
            }
            // A frame that has not fully arrived stays in m_input until a later Read brings the
            // rest.
            if (m_input.size() < header || m_input.size() < header + length) {
                return;
            }
            // Opcode 8 is a close frame; any other frame's payload is appended as is, since frames
            // from a server carry no mask.
            if ((byte(0) & 0x0F) == 0x8) {
                m_closeFrame = true;
            } else {
                m_payload.insert(m_payload.end(), m_input.begin() + static_cast<long>(header),
                                 m_input.begin() + static_cast<long>(header + length));
            }
            m_input.erase(0, header + length);
        }
    }

    int m_fd = -1;
    std::string m_input;
    std::vector<uint8_t> m_payload;
    bool m_upgraded = false;
    bool m_closeFrame = false;
    bool m_peerClosed = false;
};

}  // namespace

TEST_F(RelayTest, APageThatDoesNotReadHoldsBackTheTcpPeerAndLosesNothing) {
    // The same check runs for the large flood, read quickly afterwards, and for the small flood,
    // read slowly.
    for (const size_t total : {FloodBytes, SlowFloodBytes}) {
        SCOPED_TRACE(total);
        FloodServer flood(total);
        relay.AllowPort(flood.Port());
        // Connects straight to the relay's port, using the path of its proxy address.
        RawWebSocket page(relay.Port(), QUrl(relay.ProxyAddress("127.0.0.1", flood.Port())));
        // Upgraded with some payload shows that the relay has connected to the flood server and is
        // forwarding.
        ASSERT_TRUE(WaitFor([&] {
            page.Read();
            return page.Upgraded() && !page.Payload().empty();
        }));
        // The page stops reading: the relay's queue, its socket buffers and the kernel's are all
        // that may leave the peer meanwhile.
        WaitFor([] { return false; }, 1500);
        if (total == FloodBytes) {
            // Under a quarter of the 64 MiB may leave the peer, so the relay must stop reading TCP
            // while the page is not reading.
            EXPECT_LT(flood.Sent(), FloodBytes / 4) << "sent while the page did not read";
            std::printf("[relay] %zu bytes left the peer while the page did not read\n",
                        flood.Sent());
        }

        // Once it reads again (slowly for the second flood, so that the relay's queue is full when
        // the peer's close arrives), every byte arrives in order and the close follows.
        const int reads = total == FloodBytes ? 64 : 1;
        // Read turns false only after the close, so this waits for all the data and then the
        // close.
        EXPECT_TRUE(WaitFor([&] { return !page.Read(reads); }, 60000));
        ASSERT_EQ(page.Payload().size(), total);
        for (size_t i = 0; i < total; ++i) {
            if (page.Payload()[i] != FloodByte(i)) {
                // FAIL ends the test at the first wrong byte, so a mismatch reports just one
                // position.
                FAIL() << "byte " << i;
            }
        }
    }
}

// Time from a socket's connect to its first echoed bytes through the relay, for game servers that
// need a socket policy: the first connection (resolution, policy request, connection) and the
// later ones (the policy outcome is kept). Run inside a private network namespace that has
// 192.0.2.10 and 192.0.2.11 on its loopback (bench/socket-connect-bench makes one).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "player/FlashPlayerScheme.h"
#include "player/SocketRelay.h"

namespace {

constexpr char PolicyRequest[] = "<policy-file-request/>";

// Echoes; answers a policy request with a policy for allowedPorts when it has one.
class GameServer {
public:
    GameServer(const QHostAddress& address, uint16_t port, const QByteArray& allowedPorts) {
        if (!m_server.listen(address, port)) {
            std::fprintf(stderr, "cannot listen on %s:%u\n",
                         address.toString().toLatin1().constData(), port);
            std::exit(1);
        }
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, allowedPorts] {
            QTcpSocket* peer = m_server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [peer, allowedPorts] {
                const QByteArray got = peer->readAll();
                if (got.startsWith(PolicyRequest) && !allowedPorts.isEmpty()) {
                    peer->write("<cross-domain-policy><allow-access-from domain=\"*\" to-ports=\"" +
                                allowedPorts + "\"/></cross-domain-policy>");
                    peer->write(QByteArray(1, '\0'));
                    peer->disconnectFromHost();
                } else {
                    peer->write(got);
                }
            });
            QObject::connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
        });
    }

    uint16_t Port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

// Opens a WebSocket to the relay as the player does, sends a byte at once and waits for it back.
double ConnectToEchoMs(const QString& address) {
    QWebSocket socket;
    bool echoed = false;
    QObject::connect(&socket, &QWebSocket::connected,
                     [&socket] { socket.sendBinaryMessage(QByteArray("x")); });
    QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                     [&echoed](const QByteArray&) { echoed = true; });
    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("Origin", game::FlashPageOrigin);
    QElapsedTimer timer;
    timer.start();
    socket.open(request);
    while (!echoed && timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return echoed ? static_cast<double>(timer.nsecsElapsed()) / 1e6 : -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    QCoreApplication app(argc, argv);
    const QHostAddress gameHost("192.0.2.10");
    const QHostAddress ownPolicyHost("192.0.2.11");
    GameServer master(gameHost, 843, "9000");
    GameServer game(gameHost, 9000, "");
    GameServer ownPolicy(ownPolicyHost, 9200, "9200");
    GameServer resource(QHostAddress::LocalHost, 0, "");
    game::SocketRelay relay;
    if (!relay.Listen()) {
        std::fprintf(stderr, "the relay cannot listen\n");
        return 1;
    }
    relay.AllowPort(resource.Port());
    relay.AllowTarget("192.0.2.10", 9000);
    relay.AllowTarget("192.0.2.11", 9200);
    const struct {
        const char* what;
        QString address;
    } targets[] = {
        // Without a policy check; its first connection also bears the process's first WebSocket.
        {"127.0.0.1 resource port (no policy check)",
         relay.ProxyAddress("127.0.0.1", resource.Port())},
        {"192.0.2.10:9000 (policy on port 843)", relay.ProxyAddress("192.0.2.10", 9000)},
        {"192.0.2.11:9200 (843 closed, policy on the port itself)",
         relay.ProxyAddress("192.0.2.11", 9200)},
    };
    for (const auto& target : targets) {
        const double first = ConnectToEchoMs(target.address);
        std::vector<double> later;
        for (int i = 0; i < rounds; ++i) {
            later.push_back(ConnectToEchoMs(target.address));
        }
        if (first < 0 || std::count(later.begin(), later.end(), -1) > 0) {
            std::fprintf(stderr, "%s: no echo\n", target.what);
            return 1;
        }
        std::printf(
            "%s: connect to first echo, first connection %.2f ms, later median %.2f ms "
            "(min %.2f, %d rounds)\n",
            target.what, first, Median(later), *std::min_element(later.begin(), later.end()),
            rounds);
    }
    return 0;
}

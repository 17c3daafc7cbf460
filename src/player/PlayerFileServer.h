#pragma once

#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace game {

// Serves the player folder's files over HTTP on a loopback port, under a path that holds a secret
// drawn at each start. The player page loads its code through its own network stack from here:
// that stack compiles the WebAssembly while it arrives, which a load of the page's own scheme
// does not allow. Only the player page knows the secret; other local processes get 404.
class PlayerFileServer : public QObject {
    Q_OBJECT
public:
    PlayerFileServer(QString playerDir, QObject* parent);

    bool Listen();
    // "http://127.0.0.1:PORT/SECRET/", empty before Listen.
    QString BaseAddress() const;

private:
    void OnConnection();
    void Answer(QTcpSocket* socket);

    QString m_playerDir;
    QString m_secret;
    QTcpServer* m_server = nullptr;
};

}  // namespace game

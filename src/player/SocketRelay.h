#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <cstdint>

#include "player/RelayWorker.h"

namespace game {

// Carries the movie's sockets: the player opens a WebSocket here for each socket of the movie,
// and the relay opens a plain TCP connection to the address the movie asked for and copies bytes
// both ways. It listens on loopback only, accepts only the player page's origin and its own secret
// path, and connects only to loopback ports and game servers that its owner allowed, a game server
// only when its socket policy allows it. The copying runs on the relay's own thread, so a busy
// window does not slow the movie's sockets, nor they the window.
class SocketRelay : public QObject {
    Q_OBJECT
public:
    explicit SocketRelay(QObject* parent = nullptr);
    ~SocketRelay() override;

    bool Listen();
    uint16_t Port() const;

    // Lets the movie reach this loopback port; returns the WebSocket address the player must use
    // for (host, port).
    void AllowPort(uint16_t port);
    // Lets the movie reach host:port when its socket policy allows it.
    void AllowTarget(const QString& host, uint16_t port);
    QString ProxyAddress(const QString& host, uint16_t port) const;

private:
    const QString m_secret;
    RelayTargets m_targets;
    QThread m_thread;
    RelayWorker* m_worker;
    uint16_t m_port = 0;
};

}  // namespace game

/*
 * Owns the relay's worker and its thread. The constructor draws a secret and moves the worker onto
 * its own thread. The target lists are filled from the owner's side, while Listen and the
 * destructor run the worker's functions on the relay thread and make the caller wait. ProxyAddress
 * builds the WebSocket URL that RelayWorker::Target takes apart.
 */
#include "player/SocketRelay.h"

#include <QRandomGenerator>

namespace game {

namespace {

QString RandomSecret() {
    // Sixteen random bytes, filled as four 32-bit words, give a secret of 32 hex digits.
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return QString::fromLatin1(bytes.toHex());
}

}  // namespace

SocketRelay::SocketRelay(QObject* parent)
    : QObject(parent), m_secret(RandomSecret()), m_worker(new RelayWorker(m_secret, m_targets)) {
    m_thread.setObjectName("flash-relay");
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

SocketRelay::~SocketRelay() {
    QThread* home = QThread::currentThread();
    // The call blocks, so every socket is closed on the relay thread before that thread quits;
    // Stop moves the worker back to this thread, so the delete after wait happens on the worker's
    // own thread.
    QMetaObject::invokeMethod(
        m_worker, [this, home] { m_worker->Stop(home); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

bool SocketRelay::Listen() {
    // Port 0 means not listening yet, so a failed listen is tried again on the next call.
    if (m_port == 0) {
        QMetaObject::invokeMethod(
            m_worker, [this] { m_port = m_worker->Listen(); }, Qt::BlockingQueuedConnection);
    }
    return m_port != 0;
}

uint16_t SocketRelay::Port() const {
    return m_port;
}

void SocketRelay::AllowPort(uint16_t port) {
    m_targets.AllowLoopbackPort(port);
}

void SocketRelay::AllowTarget(const QString& host, uint16_t port) {
    m_targets.AllowTarget(host, port);
}

QString SocketRelay::ProxyAddress(const QString& host, uint16_t port) const {
    // The parts follow the order RelayWorker::Target expects: secret, host, port. Before a
    // successful Listen the port in the address is 0.
    return QString("ws://127.0.0.1:%1/%2/%3/%4").arg(m_port).arg(m_secret).arg(host).arg(port);
}

}  // namespace game

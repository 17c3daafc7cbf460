/*
 * Runs one policy request as an object that deletes itself. The constructor wires the socket and
 * timer signals and starts both. Take gathers answer bytes up to the cap, and Finish acts once, on
 * whichever of the timeout, the end of the answer, the peer's close or an error comes first.
 * Finish passes the gathered bytes and a failure text to the callback and then schedules its own
 * deletion.
 */
#include "player/PolicyFetch.h"

namespace game {

namespace {

constexpr char PolicyRequest[] = "<policy-file-request/>";

}  // namespace

PolicyFetch::PolicyFetch(const QHostAddress& address, uint16_t port, DoneFn done, QObject* parent)
    : QObject(parent), m_done(std::move(done)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this,
            [this] { Finish(QString("no answer within %1 s").arg(PolicyTimeoutMs / 1000)); });
    connect(&m_socket, &QTcpSocket::connected, this,
            [this] { m_socket.write(PolicyRequest, sizeof PolicyRequest); });
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
        Take();
        // A zero byte ends the policy answer; the byte cap stops a peer that never sends one.
        if (m_answer.contains('\0') || m_answer.size() >= MaxPolicyAnswerBytes) {
            Finish({});
        }
    });
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        Take();
        Finish({});
    });
    connect(&m_socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) {
                // A close by the peer is a normal end of the answer, not a failure.
                if (error == QAbstractSocket::RemoteHostClosedError) {
                    Take();
                    Finish({});
                } else if (error == QAbstractSocket::ConnectionRefusedError) {
                    Finish("connection refused");
                } else {
                    Finish(m_socket.errorString());
                }
            });
    m_timer.start(PolicyTimeoutMs);
    m_socket.connectToHost(address, port);
}

void PolicyFetch::Take() {
    // Reads no more than the room left, so m_answer never grows past MaxPolicyAnswerBytes.
    m_answer += m_socket.read(MaxPolicyAnswerBytes - m_answer.size());
}

void PolicyFetch::Finish(const QString& failure) {
    // Several signals can end a fetch; only the first one counts.
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_timer.stop();
    // The links are cut before abort, so the signals that abort raises do not reach Take or
    // Finish.
    m_socket.disconnect(this);
    m_socket.abort();
    // A connection that ended without any bytes becomes a failure, so done never gets an empty
    // answer together with an empty failure.
    const QString outcome =
        failure.isEmpty() && m_answer.isEmpty() ? "closed without an answer" : failure;
    m_done(m_answer, outcome);
    deleteLater();
}

}  // namespace game

#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace game {

constexpr int PolicyTimeoutMs = 3000;
constexpr qsizetype MaxPolicyAnswerBytes = 20 * 1024;

// Asks one address and port for its socket policy: sends "<policy-file-request/>" and a zero
// byte, then reads until a zero byte, the peer's close, MaxPolicyAnswerBytes or PolicyTimeoutMs.
// Runs on its owner's thread without blocking it.
class PolicyFetch : public QObject {
public:
    // done(answer, failure): failure names what went wrong, empty when an answer arrived.
    using DoneFn = std::function<void(const QByteArray& answer, const QString& failure)>;

    PolicyFetch(const QHostAddress& address, uint16_t port, DoneFn done, QObject* parent);

private:
    void Take();
    void Finish(const QString& failure);

    QTcpSocket m_socket;
    QTimer m_timer;
    QByteArray m_answer;
    DoneFn m_done;
    bool m_finished = false;
};

}  // namespace game

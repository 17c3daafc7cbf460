/*
 * Relays the player page's web channel calls to the control. Each invokable method, called from
 * the page's script, emits the signal of the same name with the same arguments, so the control
 * only connects to signals.
 */
#pragma once

#include <QObject>
#include <QString>

namespace game {

// What the player page reports to the control over the web channel.
class FlashPageHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void pageReady() { emit PageReady(); }
    Q_INVOKABLE void playerReady() { emit PlayerReady(); }
    // The error text passes unchanged; the object keeps no state of its own.
    Q_INVOKABLE void playerFailed(const QString& error) { emit PlayerFailed(error); }
    Q_INVOKABLE void movieStarted() { emit MovieStarted(); }
    Q_INVOKABLE void flashCall(const QString& request) { emit FlashCall(request); }
    Q_INVOKABLE void fsCommand(const QString& command, const QString& args) {
        emit FSCommand(command, args);
    }

signals:
    void PageReady();
    void PlayerReady();
    void PlayerFailed(const QString& error);
    void MovieStarted();
    void FlashCall(const QString& request);
    void FSCommand(const QString& command, const QString& args);
};

}  // namespace game

#pragma once

#include <QIODevice>
#include <memory>

#include "game/HttpLoadPipe.h"

namespace game {

// The body of a movie's HTTP load as the web engine reads it: bytes as they arrive from the
// transfer thread, the end once the transfer ended and every byte was read, a read error when it
// failed midway. Closing it stops the load.
class HttpReplyDevice : public QIODevice {
    Q_OBJECT
public:
    HttpReplyDevice(std::shared_ptr<HttpLoadPipe> pipe, QObject* parent);
    ~HttpReplyDevice() override;

    // New bytes or the end arrived.
    void Poke();

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<HttpLoadPipe> m_pipe;
    bool m_endSignalled = false;
};

}  // namespace game

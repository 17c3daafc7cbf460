/*
 * Exposes an HTTP load pipe as a read-only sequential device that signals new bytes and the end as
 * the pipe reports them.
 */
#include "game/HttpReplyDevice.h"

namespace game {

HttpReplyDevice::HttpReplyDevice(std::shared_ptr<HttpLoadPipe> pipe, QObject* parent)
    : QIODevice(parent), m_pipe(std::move(pipe)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

HttpReplyDevice::~HttpReplyDevice() {
    m_pipe->Close();
}

void HttpReplyDevice::Poke() {
    if (m_pipe->Buffered() > 0) {
        emit readyRead();
    }
    // The end is signalled only once, even if Poke runs again after the pipe has drained.
    if (m_pipe->Drained() && !m_endSignalled) {
        m_endSignalled = true;
        emit readChannelFinished();
    }
}

qint64 HttpReplyDevice::bytesAvailable() const {
    return QIODevice::bytesAvailable() + static_cast<qint64>(m_pipe->Buffered());
}

bool HttpReplyDevice::atEnd() const {
    return QIODevice::bytesAvailable() == 0 && m_pipe->Drained();
}

qint64 HttpReplyDevice::readData(char* data, qint64 maxSize) {
    const size_t read = m_pipe->Read(data, static_cast<size_t>(maxSize));
    // A failure shows as -1 only after every received byte has been read; a clean end returns 0.
    if (read == 0 && m_pipe->Drained() && !m_pipe->Error().empty()) {
        return -1;
    }
    return static_cast<qint64>(read);
}

}  // namespace game

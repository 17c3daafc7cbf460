#include "net/WakeEvent.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace hoplib::inet::socket {

CWakeEvent::CWakeEvent() : m_handle(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CWakeEvent::~CWakeEvent() {
    if (m_handle != -1) {
        ::close(m_handle);
    }
}

void CWakeEvent::Signal() {
    uint64_t one = 1;
    // A full counter already wakes every poll; nothing more to do then.
    [[maybe_unused]] ssize_t written = ::write(m_handle, &one, sizeof(one));
}

void CWakeEvent::Drain() {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t read = ::read(m_handle, &count, sizeof(count));
}

}  // namespace hoplib::inet::socket

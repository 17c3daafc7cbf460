#pragma once

namespace hoplib::inet::socket {

// An eventfd that any thread can signal to end a poll on its descriptor early.
class CWakeEvent {
public:
    CWakeEvent();
    ~CWakeEvent();
    CWakeEvent(const CWakeEvent&) = delete;
    CWakeEvent& operator=(const CWakeEvent&) = delete;

    int Handle() const { return m_handle; }
    void Signal();
    // Clears the signal so the next poll waits again.
    void Drain();

private:
    int m_handle;
};

}  // namespace hoplib::inet::socket

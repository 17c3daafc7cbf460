#pragma once

#include <unistd.h>

#include <memory>
#include <utility>

namespace hoplib {

// An owned file descriptor, closed when the owner goes; -1 when none.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int handle) : m_handle(handle) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_handle(std::exchange(other.m_handle, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset(std::exchange(other.m_handle, -1));
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_handle; }
    bool IsOpen() const { return m_handle >= 0; }
    void Reset(int handle = -1) {
        if (m_handle >= 0) {
            ::close(m_handle);
        }
        m_handle = handle;
    }

private:
    int m_handle = -1;
};

// A descriptor with several owners (a file kept open and the packets sending from it), closed
// when the last one goes.
using SharedFd = std::shared_ptr<const UniqueFd>;

}  // namespace hoplib

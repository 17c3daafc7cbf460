#pragma once

#include <mutex>

namespace hoplib::sync::lock {

class CBaseLock {
public:
    virtual void Lock() = 0;
    // Non-zero when acquired.
    virtual int TryLock() = 0;
    virtual void Unlock() = 0;
    virtual ~CBaseLock() = default;
};

// Re-entrant for the owning thread.
class CCSLock final : public CBaseLock {
public:
    void Lock() override { m_mutex.lock(); }
    int TryLock() override { return m_mutex.try_lock() ? 1 : 0; }
    void Unlock() override { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// Scoped hold of a lock that may be null (a list without a lock).
class LockHolder {
public:
    explicit LockHolder(CBaseLock* lock) : m_lock(lock) {
        if (m_lock != nullptr) {
            m_lock->Lock();
        }
    }
    ~LockHolder() {
        if (m_lock != nullptr) {
            m_lock->Unlock();
        }
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    CBaseLock* m_lock;
};

}  // namespace hoplib::sync::lock

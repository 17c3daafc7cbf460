#pragma once

#include <cstdlib>
#include <cstring>
#include <new>

#include "support/Lock.h"

namespace hoplib::container {

// Growable array of pointers; the pointed-to objects are not owned.
template <typename T>
class CBaseList {
public:
    CBaseList() = default;
    CBaseList(const CBaseList&) = delete;
    CBaseList& operator=(const CBaseList&) = delete;
    virtual ~CBaseList() { std::free(m_items); }

    virtual void Clear() {
        std::free(m_items);
        m_items = nullptr;
        m_capacity = 0;
        m_count = 0;
    }

    // Reallocates to exactly n pointers; nothing happens when n is not above the count or
    // equals the capacity.
    virtual void SetCapacity(int n) {
        if (n <= m_count || n == m_capacity) {
            return;
        }
        void* grown = std::realloc(m_items, sizeof(T*) * static_cast<size_t>(n));
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        m_items = static_cast<T**>(grown);
        m_capacity = n;
    }

    // Appends without locking; for the single owner of the list.
    void PushBack(T* item) {
        Grow();
        m_items[m_count++] = item;
    }

    // Removes the item at index, keeping the order of the rest.
    void RemoveAt(int index) {
        std::memmove(m_items + index, m_items + index + 1,
                     sizeof(T*) * static_cast<size_t>(m_count - index - 1));
        --m_count;
    }

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }
    T* operator[](int index) const { return m_items[index]; }
    T** begin() const { return m_items; }
    T** end() const { return m_items + m_count; }

protected:
    // 16 when empty, else double.
    void Grow() {
        if (m_count >= m_capacity) {
            SetCapacity(m_capacity <= 0 ? 16 : m_capacity * 2);
        }
    }

    void AppendAll(const CBaseList& other) {
        if (m_count + other.m_count > m_capacity) {
            SetCapacity(m_count + other.m_count);
        }
        std::memcpy(m_items + m_count, other.m_items,
                    sizeof(T*) * static_cast<size_t>(other.m_count));
        m_count += other.m_count;
    }

    void ForgetItems() { m_count = 0; }

private:
    T** m_items = nullptr;
    int m_capacity = 0;
    int m_count = 0;
};

// A list whose Add may be called from any thread; the lock belongs to the list's owner.
template <typename T>
class CLockList : public CBaseList<T> {
public:
    explicit CLockList(sync::lock::CBaseLock* lock = nullptr) : m_lock(lock) {}

    void SetLock(sync::lock::CBaseLock* lock) { m_lock = lock; }
    sync::lock::CBaseLock* GetLock() const { return m_lock; }

    void Add(T* item) {
        sync::lock::LockHolder hold(m_lock);
        this->PushBack(item);
    }

protected:
    sync::lock::CBaseLock* m_lock;
};

// Many producers Append to the incoming side; one consumer Merges it into the main side and
// then works on the main side without locking.
template <typename T>
class CQueueList : public CLockList<T> {
public:
    using CLockList<T>::CLockList;

    void Append(T* item) {
        sync::lock::LockHolder hold(this->m_lock);
        m_incoming.PushBack(item);
    }

    void Merge() {
        sync::lock::LockHolder hold(this->m_lock);
        if (m_incoming.Count() > 0) {
            this->AppendAll(m_incoming);
            m_incoming.ForgetIncoming();
        }
    }

    int IncomingCount() const { return m_incoming.Count(); }

private:
    class Incoming : public CBaseList<T> {
    public:
        void ForgetIncoming() { this->ForgetItems(); }
        friend class CQueueList;
    };
    Incoming m_incoming;
};

}  // namespace hoplib::container

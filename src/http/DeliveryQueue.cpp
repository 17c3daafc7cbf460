#include "http/DeliveryQueue.h"

namespace http {

std::shared_ptr<DeliveryQueue> DeliveryQueue::Create(std::function<void()> wake) {
    return std::shared_ptr<DeliveryQueue>(new DeliveryQueue(std::move(wake)));
}

Delivery DeliveryQueue::ToThisQueue() {
    return
        [queue = shared_from_this()](std::function<void()> work) { queue->Post(std::move(work)); };
}

void DeliveryQueue::Post(std::function<void()> work) {
    std::lock_guard hold(m_lock);
    if (m_closed) {
        // work is released after the lock: it owns a response whose completion may hold more.
        return;
    }
    m_posted.push_back(std::move(work));
    // Under the lock, so Close can promise that no wake-up follows it.
    if (m_wake) {
        m_wake();
    }
}

void DeliveryQueue::RunPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard hold(m_lock);
        batch.swap(m_posted);
    }
    for (auto& work : batch) {
        work();
    }
}

void DeliveryQueue::Close() {
    // Released after the lock, as in Post.
    std::vector<std::function<void()>> dropped;
    std::lock_guard hold(m_lock);
    m_closed = true;
    dropped.swap(m_posted);
}

}  // namespace http

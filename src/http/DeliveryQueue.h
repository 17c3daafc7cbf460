#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "http/CCurlHttpRequest.h"

namespace http {

// Completions for a thread that runs them itself, such as the session server's data thread: the
// deliveries it gives out post work from the transfer thread, and the owner's thread runs it with
// RunPending. The deliveries share the queue, so work that arrives after Close is dropped unrun.
class DeliveryQueue : public std::enable_shared_from_this<DeliveryQueue> {
public:
    // wake is called, on the posting thread, after each post, so the owner's thread runs it soon.
    static std::shared_ptr<DeliveryQueue> Create(std::function<void()> wake);

    // A delivery that posts to this queue.
    Delivery ToThisQueue();

    // On the owner's thread: runs the work posted so far, in the order posted.
    void RunPending();

    // Drops what is posted and refuses more; once this returns wake is not called again.
    void Close();

private:
    explicit DeliveryQueue(std::function<void()> wake) : m_wake(std::move(wake)) {}
    void Post(std::function<void()> work);

    std::mutex m_lock;
    std::function<void()> m_wake;
    std::vector<std::function<void()>> m_posted;
    bool m_closed = false;
};

}  // namespace http

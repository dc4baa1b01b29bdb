/*
 * Queues tasks from any thread and runs them only on the thread that calls drain(), advance() or
 * runUntil(). Immediate tasks enter m_ready; delayed ones stay in m_delayed until m_now, which
 * only advance() moves, reaches their due time, and takeDue() then appends them to m_ready. One
 * mutex guards this state and is released before a task runs, so a task may post more.
 */
#include "tests/support/ManualMainQueue.h"

#include <atomic>
#include <memory>

namespace tessaront::test {

void ManualMainQueue::post(Task task) {
    {
        std::lock_guard lock(m_mutex);
        m_ready.push_back(std::move(task));
    }
    m_posted.notify_all();
}

PostHandle ManualMainQueue::postAfter(std::chrono::milliseconds delay, Task task) {
    PostHandle handle(std::make_shared<std::atomic<bool>>(false));
    {
        std::lock_guard lock(m_mutex);
        if (delay < std::chrono::milliseconds::zero())
            delay = std::chrono::milliseconds::zero();
        // The sequence number keeps posts with equal due times in posting order: at 100 ms, two
        // first posts delayed by 50 ms get {150, 0} and {150, 1}.
        m_delayed.emplace(std::pair{m_now + delay, m_sequence++}, Delayed{std::move(task), handle});
    }
    m_posted.notify_all();
    return handle;
}

bool ManualMainQueue::takeDue(Task& task) {
    std::lock_guard lock(m_mutex);
    // Due delayed tasks join the ready ones in due order, so time order holds across both.
    while (!m_delayed.empty() && m_delayed.begin()->first.first <= m_now) {
        auto node = m_delayed.extract(m_delayed.begin());
        if (!node.mapped().handle.cancelled()) {
            auto handle = node.mapped().handle;
            m_ready.push_back([handle, task = std::move(node.mapped().task)] {
                // An earlier task in the same drain may have cancelled this one since it became
                // ready.
                if (!handle.cancelled())
                    task();
            });
        }
    }
    if (m_ready.empty())
        return false;
    task = std::move(m_ready.front());
    m_ready.pop_front();
    return true;
}

std::size_t ManualMainQueue::drain() {
    std::size_t ran = 0;
    Task task;
    while (takeDue(task)) {
        task();
        ++ran;
    }
    return ran;
}

std::size_t ManualMainQueue::advance(std::chrono::milliseconds step) {
    {
        std::lock_guard lock(m_mutex);
        // The whole step passes before anything runs: after advance(100) from 0, a task due at 30
        // sees now() at 100.
        m_now += step;
    }
    return drain();
}

bool ManualMainQueue::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        drain();
        if (done())
            return true;
        std::unique_lock lock(m_mutex);
        // A change to done() without a post does not end this wait; it is seen at the next due
        // task or the limit.
        bool posted = m_posted.wait_until(lock, deadline, [this] {
            return !m_ready.empty() || (!m_delayed.empty() && m_delayed.begin()->first.first <= m_now);
        });
        if (!posted) {
            lock.unlock();
            drain();
            return done();
        }
    }
}

std::size_t ManualMainQueue::pending() const {
    std::lock_guard lock(m_mutex);
    std::size_t count = m_ready.size();
    for (const auto& [due, delayed] : m_delayed)
        if (!delayed.handle.cancelled())
            ++count;
    return count;
}

std::chrono::milliseconds ManualMainQueue::now() const {
    std::lock_guard lock(m_mutex);
    return m_now;
}

}

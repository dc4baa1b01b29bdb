// MainQueue: the one way work reaches the GUI thread. The application posts to its event loop;
// tests drain a manual queue by hand.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace tessaront {

// A delayed post that can still be called off. Copies share the one post; cancelling after the
// task ran, or twice, does nothing.
class PostHandle {
public:
    PostHandle() = default;
    explicit PostHandle(std::shared_ptr<std::atomic<bool>> cancelled) : m_cancelled(std::move(cancelled)) {}

    // The task will not run (unless it already has).
    void cancel() const {
        if (m_cancelled)
            m_cancelled->store(true);
    }
    bool cancelled() const { return m_cancelled && m_cancelled->load(); }

private:
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

// Runs tasks one after another on the GUI thread. post() may be called from any thread; the
// tasks always run on the queue's own thread, in the order posted (delayed ones once due).
class MainQueue {
public:
    using Task = std::function<void()>;

    virtual ~MainQueue() = default;

    // Runs task soon, after the tasks posted before it.
    virtual void post(Task task) = 0;
    // Runs task once delay has passed on the monotonic clock, unless the handle cancels it first.
    virtual PostHandle postAfter(std::chrono::milliseconds delay, Task task) = 0;
};

}

// ManualMainQueue: the GUI thread's queue for tests. Nothing runs until the test drains it;
// delayed posts fall due only when the test moves the queue's own time.
#pragma once

#include "TessarontKit/frame/MainQueue.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace tessaront::test {

class ManualMainQueue final : public MainQueue {
public:
    void post(Task task) override;
    PostHandle postAfter(std::chrono::milliseconds delay, Task task) override;

    // Runs, on the calling thread, every task that is due, also those posted while draining;
    // returns how many ran (cancelled ones are not counted).
    std::size_t drain();
    // Moves the queue's time forward by step and drains.
    std::size_t advance(std::chrono::milliseconds step);
    // Drains until done() holds, waiting (real time, at most limit) for posts from other
    // threads; returns done() as last seen.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Tasks posted and not yet run (delayed ones included, cancelled ones not).
    std::size_t pending() const;
    // The queue's time since it was made.
    std::chrono::milliseconds now() const;

private:
    struct Delayed {
        Task task;
        PostHandle handle;
    };
    bool takeDue(Task& task);

    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<Task> m_ready;
    std::map<std::pair<std::chrono::milliseconds, std::uint64_t>, Delayed> m_delayed; // by due time, then order
    std::chrono::milliseconds m_now{0};
    std::uint64_t m_sequence = 0;
};

}

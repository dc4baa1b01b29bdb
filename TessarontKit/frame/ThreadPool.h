// ThreadPool: the application's work pool. Brief work shares a few threads; long work gets a
// thread of its own. Shutting down stops running work through its token, drops work not started
// and joins every thread.
#pragma once

#include "TessarontKit/frame/WorkPool.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaront {

class ThreadPool final : public WorkPool {
public:
    explicit ThreadPool(std::size_t threads = 4);
    ~ThreadPool() override;
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void submit(Job job, Lane lane) override;

    // Blocks until no work is queued or running (real time, at most limit); for tests and
    // shutdown. Returns whether it got there.
    bool waitIdle(std::chrono::milliseconds limit);

private:
    struct LongThread {
        std::jthread thread;
        bool done = false;
    };

    void loop(std::stop_token stop);
    void reapLongThreads();

    std::stop_source m_stop;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<Job> m_jobs;
    std::size_t m_running = 0;
    std::list<LongThread> m_long;          // guarded by m_mutex; finished ones are joined at the next submit
    std::vector<std::jthread> m_threads;   // last: stopped and joined before the state above goes
};

}

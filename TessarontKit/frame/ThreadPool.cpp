/*
 * Runs brief jobs from a shared queue on a fixed set of workers, and each longWait job on a thread
 * of its own. One mutex guards the queue, the running count and the list of long threads; one
 * condition variable serves both the workers and waitIdle. Jobs of both lanes watch the pool's own
 * stop token.
 */
#include "TessarontKit/frame/ThreadPool.h"

namespace tessaront {

ThreadPool::ThreadPool(std::size_t threads) {
    m_threads.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i)
        m_threads.emplace_back([this](std::stop_token stop) { loop(stop); });
}

ThreadPool::~ThreadPool() {
    // Two stops are needed: m_stop reaches the running jobs, while each thread's own stop wakes a
    // worker waiting in loop.
    m_stop.request_stop();
    for (auto& thread : m_threads)
        thread.request_stop();
    m_changed.notify_all();
    m_threads.clear();
    std::list<LongThread> longThreads;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out so that the joins happen without the lock, which a long thread still takes
        // to finish. Swapping keeps the list's nodes in place, so the entry each thread refers to
        // stays valid.
        longThreads.swap(m_long);
    }
    longThreads.clear(); // joins; their work has seen the stop
}

void ThreadPool::reapLongThreads() {
    std::list<LongThread> finished;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_long.begin(); it != m_long.end();) {
            // Taken before the splice, which moves the node into the other list.
            auto next = std::next(it);
            if (it->done)
                finished.splice(finished.end(), m_long, it);
            it = next;
        }
    }
    finished.clear(); // joined outside the lock: their last step takes it
}

void ThreadPool::submit(Job job, Lane lane) {
    if (lane == Lane::longWait) {
        reapLongThreads();
        std::lock_guard lock(m_mutex);
        ++m_running;
        auto& entry = m_long.emplace_back();
        // Started under the lock: even a job that ends at once cannot mark its entry done until
        // the thread is stored there.
        entry.thread = std::jthread([this, &entry, job = std::move(job), stop = m_stop.get_token()] {
            job(stop);
            {
                std::lock_guard lock(m_mutex);
                entry.done = true;
                --m_running;
            }
            m_changed.notify_all();
        });
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_one();
}

bool ThreadPool::waitIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_until(lock, std::chrono::steady_clock::now() + limit,
                                [this] { return m_jobs.empty() && m_running == 0; });
}

void ThreadPool::loop(std::stop_token stop) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait(lock, stop, [this] { return !m_jobs.empty(); }))
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Counted under the same lock as the pop, so waitIdle never sees an empty queue and no
            // running work while a job is in hand.
            ++m_running;
        }
        job(m_stop.get_token());
        {
            std::lock_guard lock(m_mutex);
            --m_running;
        }
        m_changed.notify_all();
    }
}

}

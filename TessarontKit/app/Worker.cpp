/*
 * Runs jobs on threads that share one deque, one mutex and one condition variable. Jobs join at
 * the back and leave from the front, so they start in the order they came.
 */
#include "TessarontKit/app/Worker.h"

namespace tessaront {

Worker::Worker(MainQueue& queue, std::size_t threads) : m_queue(queue) {
    m_threads.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i)
        m_threads.emplace_back([this](std::stop_token stop) { loop(stop); });
}

Worker::~Worker() {
    // Every thread is asked to stop before clear() joins the first, so running jobs can wind down
    // side by side.
    for (auto& thread : m_threads)
        thread.request_stop();
    m_changed.notify_all();
    m_threads.clear();
}

void Worker::enqueue(Job job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_one();
}

bool Worker::waitIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_until(lock, std::chrono::steady_clock::now() + limit,
                                [this] { return m_jobs.empty() && m_running == 0; });
}

void Worker::loop(std::stop_token stop) {
    CancellationToken token(stop);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait(lock, stop, [this] { return !m_jobs.empty(); }))
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Counted under the same lock that took the job, so waitIdle() never sees an empty
            // queue while a taken job is still uncounted.
            ++m_running;
        }
        job(token); // never throws: perform() turns every failure into the outcome
        {
            std::lock_guard lock(m_mutex);
            --m_running;
        }
        m_changed.notify_all();
    }
}

}

// Worker: threads for blocking work (HTTP, the keyring) whose results go back to the GUI thread
// through the MainQueue, to an owner held only weakly, so a model that is gone hears nothing.
#pragma once

#include "TessarontKit/app/Cancellation.h"
#include "TessarontKit/app/MainQueue.h"
#include "TessarontKit/app/Outcome.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace tessaront {

class Worker {
public:
    // Starts threads worker threads; results are posted to queue, which must outlive the worker.
    explicit Worker(MainQueue& queue, std::size_t threads = 4);
    // Cancels the running work (its token is cancelled), drops work not started, joins.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Runs work(token) on a worker thread, then posts done(owner, outcome) to the main queue,
    // where it runs only when owner still lives. Nothing of work may touch GUI-thread state.
    template <typename Owner, typename Work, typename Done>
    void run(std::weak_ptr<Owner> owner, Work work, Done done) {
        using Result = std::invoke_result_t<Work&, const CancellationToken&>;
        enqueue([this, owner = std::move(owner), work = std::move(work), done = std::move(done)](
                    const CancellationToken& token) mutable {
            auto outcome = perform<Result>(work, token);
            m_queue.post([owner, done = std::move(done), outcome = std::move(outcome)]() mutable {
                if (auto alive = owner.lock())
                    done(*alive, std::move(outcome));
            });
        });
    }

    // Blocks until no work is queued or running (real time, at most limit); for tests and
    // shutdown. Returns whether it got there.
    bool waitIdle(std::chrono::milliseconds limit);

private:
    using Job = std::function<void(const CancellationToken&)>;

    template <typename Result, typename Work>
    static Outcome<Result> perform(Work& work, const CancellationToken& token) {
        try {
            if constexpr (std::is_void_v<Result>) {
                work(token);
                return Outcome<void>::success();
            } else {
                return Outcome<Result>::success(work(token));
            }
        } catch (...) {
            return Outcome<Result>::failure(std::current_exception());
        }
    }

    void enqueue(Job job);
    void loop(std::stop_token stop);

    MainQueue& m_queue;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<Job> m_jobs;
    std::size_t m_running = 0;
    std::vector<std::jthread> m_threads; // last: stopped and joined before the state above goes
};

}

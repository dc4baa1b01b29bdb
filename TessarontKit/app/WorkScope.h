// WorkScope: the work that belongs to one owner (a model, or one showing of a view), called off
// with it. Work queued through a scope that was called off never starts; running work sees the
// stop through its token; completions and delayed posts of the scope no longer run. Renewing a
// scope calls off what it had and opens it again for new work (a view shown a second time).
#pragma once

#include "TessarontKit/app/Cancellation.h"
#include "TessarontKit/app/MainQueue.h"
#include "TessarontKit/app/Outcome.h"
#include "TessarontKit/app/WorkPool.h"

#include <chrono>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace tessaront {

// A token that stops when either of two tokens does. Not movable: its callbacks point at it.
class JointStop {
public:
    JointStop(const std::stop_token& first, const std::stop_token& second)
        : m_first(first, Stopper{&m_source}), m_second(second, Stopper{&m_source}) {}
    JointStop(const JointStop&) = delete;
    JointStop& operator=(const JointStop&) = delete;

    CancellationToken token() const { return CancellationToken(m_source.get_token()); }

private:
    struct Stopper {
        std::stop_source* source;
        void operator()() const noexcept { source->request_stop(); }
    };
    std::stop_source m_source; // first: the callbacks below use it
    std::stop_callback<Stopper> m_first;
    std::stop_callback<Stopper> m_second;
};

class WorkScope;

// Where a model's work runs and where its results come back; both outlive every model.
struct WorkContext {
    MainQueue& queue;
    WorkPool& pool;
    // The signed-in account's scope, for the actions that outlive their page (Run now after Back):
    // called off at the sign-out and the quit; none: such actions stay in their model's scope.
    WorkScope* account = nullptr;
};

class WorkScope {
public:
    // The pool and the queue outlive the scope and everything it queued.
    WorkScope(MainQueue& queue, WorkPool& pool);
    // Calls the scope off.
    ~WorkScope();
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;

    // Calls off everything queued, running or posted through the scope so far; it takes no more
    // work until renewed.
    void callOff();
    // Calls off what the scope had and opens it again.
    void renew();
    bool calledOff() const { return m_shared->source.stop_requested(); }
    // The scope's token, for work that checks it on its own.
    CancellationToken token() const { return CancellationToken(m_shared->source.get_token()); }

    MainQueue& queue() const { return m_queue; }
    WorkPool& pool() const { return m_pool; }

    // Runs work(token) on the pool, then done(outcome) on the GUI thread, unless the scope is
    // called off first. Nothing of work may touch GUI-thread state.
    template <typename Work, typename Done>
    void run(Work work, Done done, Lane lane = Lane::brief);
    // Runs task on the GUI thread soon, unless the scope is called off first.
    void post(std::function<void()> task);
    // Runs task on the GUI thread once delay has passed, unless the scope is called off first.
    PostHandle after(std::chrono::milliseconds delay, std::function<void()> task);
    // Runs tick every period() on the GUI thread, the first time one period from now, until the
    // scope is called off. tick gets the continuation that schedules the next one, so a tick
    // that waits for work counts its period from its end.
    void every(std::function<std::chrono::milliseconds()> period, std::function<void(std::function<void()> again)> tick);

    // A task that runs only while this showing of the scope is current (GUI thread).
    std::function<void()> guard(std::function<void()> task) const;

private:
    struct Delayed {
        PostHandle handle;
        std::shared_ptr<bool> ran;
    };
    struct Shared {
        std::stop_source source;
        std::vector<Delayed> delayed; // pending delayed posts, cancelled at the call-off
    };
    struct Loop {
        std::function<std::chrono::milliseconds()> period;
        std::function<void(std::function<void()>)> tick;
    };
    void scheduleTick(std::shared_ptr<Loop> loop);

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

    MainQueue& m_queue;
    WorkPool& m_pool;
    std::shared_ptr<Shared> m_shared;
};

template <typename Work, typename Done>
void WorkScope::run(Work work, Done done, Lane lane) {
    using Result = std::invoke_result_t<Work&, const CancellationToken&>;
    auto shared = m_shared;
    if (shared->source.stop_requested())
        return;
    auto* queue = &m_queue;
    m_pool.submit(
        [shared, queue, work = std::move(work), done = std::move(done)](std::stop_token poolStop) mutable {
            if (shared->source.stop_requested())
                return; // called off before it started
            JointStop stop(shared->source.get_token(), poolStop);
            auto outcome = perform<Result>(work, stop.token());
            queue->post([shared, done = std::move(done), outcome = std::move(outcome)]() mutable {
                if (!shared->source.stop_requested())
                    done(std::move(outcome));
            });
        },
        lane);
}

}

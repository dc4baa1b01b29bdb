#include "TessarontKit/frame/WorkScope.h"

namespace tessaront {

WorkScope::WorkScope(MainQueue& queue, WorkPool& pool) : m_queue(queue), m_pool(pool), m_shared(std::make_shared<Shared>()) {}

WorkScope::~WorkScope() { callOff(); }

void WorkScope::callOff() {
    m_shared->source.request_stop();
    for (const auto& delayed : m_shared->delayed)
        delayed.handle.cancel();
    m_shared->delayed.clear();
}

void WorkScope::renew() {
    callOff();
    m_shared = std::make_shared<Shared>();
}

void WorkScope::post(std::function<void()> task) {
    if (calledOff())
        return;
    m_queue.post(guard(std::move(task)));
}

PostHandle WorkScope::after(std::chrono::milliseconds delay, std::function<void()> task) {
    if (calledOff())
        return {};
    auto& delayed = m_shared->delayed;
    // Posts that ran or were cancelled leave the list as new ones come, so a scope that lives
    // long (a periodic refresh) keeps only the pending ones.
    std::erase_if(delayed, [](const Delayed& entry) { return *entry.ran || entry.handle.cancelled(); });
    auto ran = std::make_shared<bool>(false);
    auto handle = m_queue.postAfter(delay, guard([ran, task = std::move(task)] {
                                        *ran = true;
                                        task();
                                    }));
    delayed.push_back({handle, ran});
    return handle;
}

void WorkScope::every(std::function<std::chrono::milliseconds()> period,
                      std::function<void(std::function<void()> again)> tick) {
    scheduleTick(std::make_shared<Loop>(Loop{std::move(period), std::move(tick)}));
}

void WorkScope::scheduleTick(std::shared_ptr<Loop> loop) {
    // The loop lives only in its pending post and in the continuation of a running tick, so a
    // call-off ends it. A continuation that comes after the call-off (or after a renewal, which
    // is a new showing) schedules nothing.
    auto shared = m_shared;
    after(loop->period(), [this, loop, shared] {
        loop->tick([this, loop, shared] {
            if (!shared->source.stop_requested())
                scheduleTick(loop);
        });
    });
}

std::function<void()> WorkScope::guard(std::function<void()> task) const {
    auto shared = m_shared;
    return [shared, task = std::move(task)] {
        if (!shared->source.stop_requested())
            task();
    };
}

}

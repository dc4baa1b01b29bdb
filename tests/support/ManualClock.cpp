#include "tests/support/ManualClock.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace tessaront::test {

namespace {

// One thread that has waited on the clock; it counts until the thread ends.
struct ThreadRecord {
    std::thread::id thread;
    bool parked = false;
    MonotonicClock::TimePoint deadline{};
    // The wait under way, valid while parked or while visits > 0.
    std::mutex* mutex = nullptr;
    std::condition_variable_any* condition = nullptr;
    const std::function<bool()>* ready = nullptr;
    std::stop_token stop;
    // Other threads that still use the pointers above; the waiter does not leave while there
    // are any, so nothing they point to can die under them.
    int visits = 0;
};

}

struct ManualClock::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    TimePoint now{std::chrono::hours(1)};
    std::vector<std::shared_ptr<ThreadRecord>> threads;
    std::uint64_t generation = 0; // moves whenever a thread parks, wakes or leaves
};

namespace {

// Drops this thread's records from every clock it waited on when the thread ends.
struct ThreadExit {
    std::vector<std::pair<std::weak_ptr<ManualClock::Shared>, std::shared_ptr<ThreadRecord>>> records;

    ~ThreadExit()
    {
        for (auto& [weakShared, record] : records) {
            auto shared = weakShared.lock();
            if (!shared)
                continue;
            {
                std::lock_guard lock(shared->mutex);
                std::erase(shared->threads, record);
                ++shared->generation;
            }
            shared->changed.notify_all();
        }
    }
};

thread_local ThreadExit t_exit;

std::shared_ptr<ThreadRecord> recordOfThisThread(const std::shared_ptr<ManualClock::Shared>& shared)
{
    std::lock_guard lock(shared->mutex);
    auto self = std::this_thread::get_id();
    for (auto& record : shared->threads)
        if (record->thread == self)
            return record;
    auto record = std::make_shared<ThreadRecord>(ThreadRecord{self});
    shared->threads.push_back(record);
    t_exit.records.emplace_back(shared, record);
    return record;
}

// Visits the waits of records (which hold a visit each) one by one under their own mutex.
template <typename Visit>
void visitWaits(const std::vector<std::shared_ptr<ThreadRecord>>& records, Visit visit)
{
    for (auto& record : records) {
        std::lock_guard sync(*record->mutex);
        visit(*record);
    }
}

}

ManualClock::ManualClock() : m_shared(std::make_shared<Shared>()) {}

ManualClock::~ManualClock() = default;

MonotonicClock::TimePoint ManualClock::now() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->now;
}

bool ManualClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable_any& condition,
                            std::stop_token stop, TimePoint deadline, const std::function<bool()>& ready)
{
    auto record = recordOfThisThread(m_shared);
    auto mark = [&](bool parked) {
        {
            std::lock_guard guard(m_shared->mutex);
            record->parked = parked;
            record->deadline = deadline;
            record->mutex = lock.mutex();
            record->condition = &condition;
            record->ready = &ready;
            record->stop = stop;
            ++m_shared->generation;
        }
        m_shared->changed.notify_all();
    };
    auto due = [&] { return now() >= deadline; };
    while (!ready() && !stop.stop_requested() && !due()) {
        // The caller's mutex is held from the checks above into the wait, and advance() takes
        // that mutex before notifying, so no move of the clock is missed.
        mark(true);
        condition.wait(lock, stop, [&] { return ready() || due(); });
        mark(false);
    }
    std::unique_lock guard(m_shared->mutex);
    if (record->visits > 0) {
        lock.unlock();
        m_shared->changed.wait(guard, [&] { return record->visits == 0; });
        guard.unlock();
        lock.lock();
    }
    return ready();
}

void ManualClock::advance(Duration step)
{
    std::vector<std::shared_ptr<ThreadRecord>> woken;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->now += step;
        for (auto& record : m_shared->threads) {
            if (!record->parked)
                continue;
            ++record->visits;
            woken.push_back(record);
            // A woken thread is not settled until it has looked at the new time.
            if (record->deadline <= m_shared->now) {
                record->parked = false;
                ++m_shared->generation;
            }
        }
    }
    visitWaits(woken, [](ThreadRecord&) {});
    for (auto& record : woken)
        record->condition->notify_all();
    {
        std::lock_guard lock(m_shared->mutex);
        for (auto& record : woken)
            --record->visits;
    }
    m_shared->changed.notify_all();
}

bool ManualClock::settle(std::size_t parked, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(m_shared->mutex);
    for (;;) {
        auto generation = m_shared->generation;
        bool allParked = std::ranges::all_of(m_shared->threads, [&](const auto& record) {
            return record->parked && record->deadline > m_shared->now;
        });
        allParked = allParked && m_shared->threads.size() >= parked;
        if (allParked) {
            // A parked thread may have been woken by its own condition (not by the clock) and
            // not have run yet: look at each one's condition under its own mutex.
            auto waiting = m_shared->threads;
            for (auto& record : waiting)
                ++record->visits;
            lock.unlock();
            bool anyReady = false;
            visitWaits(waiting, [&](ThreadRecord& record) {
                anyReady = anyReady || record.stop.stop_requested() || (*record.ready)();
            });
            lock.lock();
            for (auto& record : waiting)
                --record->visits;
            m_shared->changed.notify_all();
            if (!anyReady && generation == m_shared->generation)
                return true;
        }
        if (!m_shared->changed.wait_until(lock, deadline, [&] { return m_shared->generation != generation; }))
            return false;
    }
}

}

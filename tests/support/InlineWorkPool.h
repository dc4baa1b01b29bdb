// InlineWorkPool: a work pool for tests that runs nothing on other threads. Submitted work waits
// until the test runs it, in the order submitted or one chosen by index.
#pragma once

#include "TessarontKit/frame/WorkPool.h"

#include <cstddef>
#include <deque>

namespace tessaront::test {

class InlineWorkPool final : public WorkPool {
public:
    void submit(Job job, Lane lane) override;

    // Runs the job waiting at index (0: the oldest) on the calling thread; false when there is none.
    bool runAt(std::size_t index);
    bool runNext() { return runAt(0); }
    // Runs waiting jobs, also those submitted meanwhile, until none waits; returns how many ran.
    std::size_t runAll();
    std::size_t pending() const { return m_jobs.size(); }
    // How many jobs were submitted on the long lane.
    std::size_t longSubmitted() const { return m_long; }

private:
    std::deque<Job> m_jobs;
    std::size_t m_long = 0;
    std::stop_source m_stop; // never stopped: a test's pool does not shut down under its work
};

}

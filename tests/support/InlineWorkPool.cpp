/*
 * Keeps submitted jobs in a queue and runs them on the calling thread when asked.
 */
#include "tests/support/InlineWorkPool.h"

namespace tessaront::test {

void InlineWorkPool::submit(Job job, Lane lane) {
    if (lane == Lane::longWait)
        ++m_long;
    m_jobs.push_back(std::move(job));
}

bool InlineWorkPool::runAt(std::size_t index) {
    if (index >= m_jobs.size())
        return false;
    // Moved out and erased before it runs, because the job may submit more.
    auto job = std::move(m_jobs[index]);
    m_jobs.erase(m_jobs.begin() + std::ptrdiff_t(index));
    job(m_stop.get_token());
    return true;
}

std::size_t InlineWorkPool::runAll() {
    std::size_t ran = 0;
    while (runNext())
        ++ran;
    return ran;
}

}

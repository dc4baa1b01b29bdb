// FakeProjectPageCloud: what the project page needs of the cloud beyond the project calls, added
// to a FakeCloud in front of them: run requests answered with as many queued jobs as the test
// says, and project reads answered slowly: a held read takes the project as it is when the read
// arrives and answers it only once the test lets it go, so a save can overtake it.
#pragma once

#include "tests/support/FakeCloud.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace tessaront::test {

class FakeProjectPageCloud {
public:
    // Attach before the project calls' fake, so these routes are asked first. cloud outlives
    // this fake's use.
    explicit FakeProjectPageCloud(FakeCloud& cloud);
    ~FakeProjectPageCloud();
    FakeProjectPageCloud(const FakeProjectPageCloud&) = delete;
    FakeProjectPageCloud& operator=(const FakeProjectPageCloud&) = delete;

    // Every run request from now on queues this many jobs.
    void setQueuedJobs(std::size_t jobs);
    // The next count reads of a project are held (see above).
    void holdReads(std::size_t count);
    // Lets every held read answer.
    void releaseReads();
    // Waits (at most limit) until count reads are held.
    bool waitForHeldReads(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // The body of every run request, in order.
    std::vector<std::string> runBodies() const;

private:
    std::optional<ServerResponse> handle(const ServerRequest& request);

    FakeCloud& m_cloud;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::optional<std::size_t> m_jobs;
    std::size_t m_toHold = 0;
    std::size_t m_held = 0;
    std::uint64_t m_releases = 0;
    bool m_stopping = false;
    std::vector<std::string> m_runBodies;
};

}

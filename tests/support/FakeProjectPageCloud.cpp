/*
 * Steps in front of the project calls for two kinds of request and passes on the rest by answering
 * nothing. Run requests are answered here once a job count is set. Reads of a single project are
 * held while holds remain, each on its own call's thread, until the test releases them. All of it
 * shares one mutex and one condition variable, which serves both the held reads and the test
 * waiting for them.
 */
#include "tests/support/FakeProjectPageCloud.h"

#include "contracts/RecordCoding.h"
#include "foundation/net/URLQuery.h"

#include <fmt/format.h>

#include <algorithm>

namespace tessaront::test {

namespace {

// The closing slash keeps the listing, "/v1/projects", from matching.
constexpr std::string_view projectsPrefix = "/v1/projects/";

// The project id of "/v1/projects/<id>" and of "/v1/projects/<id>/<rest>", decoded; rest set.
std::optional<std::string> projectOf(std::string_view path, std::string& rest) {
    if (!path.starts_with(projectsPrefix))
        return std::nullopt;
    auto tail = path.substr(projectsPrefix.size());
    auto slash = tail.find('/');
    rest = slash == std::string_view::npos ? std::string() : std::string(tail.substr(slash + 1));
    // Without a slash this takes the whole tail, since substr accepts npos as a length.
    auto id = tail.substr(0, slash);
    if (id.empty())
        return std::nullopt;
    return URLQuery::percentDecoded(id);
}

}

FakeProjectPageCloud::FakeProjectPageCloud(FakeCloud& cloud) : m_cloud(cloud) {
    m_cloud.addUserRoutes([this](const ServerRequest& request) { return handle(request); });
}

FakeProjectPageCloud::~FakeProjectPageCloud() {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    m_changed.notify_all();
}

void FakeProjectPageCloud::setQueuedJobs(std::size_t jobs) {
    std::lock_guard lock(m_mutex);
    m_jobs = jobs;
}

void FakeProjectPageCloud::holdReads(std::size_t count) {
    std::lock_guard lock(m_mutex);
    // Holds add up: calling this with 1 and then with 2 holds the next three reads.
    m_toHold += count;
}

void FakeProjectPageCloud::releaseReads() {
    std::lock_guard lock(m_mutex);
    // A counter instead of a flag: each held read waits for a change from the value it saw, so one
    // release frees the reads waiting now and leaves later ones held, with nothing to reset.
    ++m_releases;
    m_changed.notify_all();
}

bool FakeProjectPageCloud::waitForHeldReads(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    // m_held counts the reads held since the start and does not fall on release, so a test waiting
    // for a second held read asks for 2.
    return m_changed.wait_until(lock, std::chrono::steady_clock::now() + limit, [&] { return m_held >= count; });
}

std::vector<std::string> FakeProjectPageCloud::runBodies() const {
    std::lock_guard lock(m_mutex);
    return m_runBodies;
}

std::optional<ServerResponse> FakeProjectPageCloud::handle(const ServerRequest& request) {
    std::string rest;
    auto projectId = projectOf(request.path, rest);
    if (!projectId)
        return std::nullopt;
    if (request.method == "POST" && rest == "runs") {
        std::lock_guard lock(m_mutex);
        // Until setQueuedJobs is called, runs pass on unrecorded. A count of 0 is different: it
        // answers an empty job list.
        if (!m_jobs)
            return std::nullopt;
        m_runBodies.push_back(request.body);
        RunQueued queued;
        for (std::size_t i = 0; i < *m_jobs; ++i)
            queued.jobs.push_back(fmt::format("job-{}-{}", m_runBodies.size(), i + 1));
        return ServerResponse::json(200, encode(queued));
    }
    if (request.method != "GET" || !rest.empty())
        return std::nullopt;
    std::unique_lock lock(m_mutex);
    if (m_toHold == 0)
        return std::nullopt;
    --m_toHold;
    // The project as it is now; it is answered after the release, whatever was saved meanwhile.
    auto projects = m_cloud.projects();
    auto found = std::find_if(projects.begin(), projects.end(), [&](const Project& p) { return p.id == *projectId; });
    if (found == projects.end())
        return std::nullopt;
    auto answer = encode(*found);
    ++m_held;
    m_changed.notify_all();
    auto releases = m_releases;
    // Waiting gives up the mutex, so releaseReads and other calls can get in. After 30 seconds the
    // read answers anyway, so a forgotten release cannot hang the call.
    m_changed.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::seconds(30),
                         [&] { return m_stopping || m_releases != releases; });
    return ServerResponse::json(200, std::move(answer));
}

}

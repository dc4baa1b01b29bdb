/*
 * Stands in for the network: send() records the request, waits while requests are held and then
 * answers from the queue of its route. One mutex guards the queues, the records and the held flag,
 * and one condition variable serves both the held senders and waitForRequests().
 */
#include "tests/support/RouteTransport.h"

namespace tessaront::test {

void RouteTransport::answer(const std::string& route, long status, std::string body) {
    std::lock_guard lock(m_mutex);
    HTTPResponse response;
    response.status = status;
    response.body = std::move(body);
    m_answers[route].answers.push_back(std::move(response));
}

void RouteTransport::hold() {
    std::lock_guard lock(m_mutex);
    m_held = true;
}

void RouteTransport::release() {
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
    }
    m_changed.notify_all();
}

std::vector<std::string> RouteTransport::routes() const {
    std::lock_guard lock(m_mutex);
    return m_routes;
}

std::vector<RouteTransport::Sent> RouteTransport::sent() const {
    std::lock_guard lock(m_mutex);
    return m_sent;
}

// Counts requests as they arrive, held ones included, since send() records before it waits.
bool RouteTransport::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_until(lock, std::chrono::steady_clock::now() + limit, [&] { return m_routes.size() >= count; });
}

HTTPResponse RouteTransport::send(const HTTPRequest& request, std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    auto path = request.url.substr(request.url.find('/', request.url.find("//") + 2));
    auto route = request.method + " " + path;
    m_routes.push_back(route);
    m_sent.push_back({route, request.body, stop.stop_requested()});
    m_changed.notify_all();
    // After 30 seconds the request is answered even if still held, so a forgotten release() cannot
    // hang a worker forever. A stop request does not shorten the wait.
    m_changed.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::seconds(30), [&] { return !m_held; });
    auto found = m_answers.find(route);
    if (found == m_answers.end() || found->second.answers.empty()) {
        HTTPResponse missing;
        missing.status = 404;
        return missing;
    }
    auto& queue = found->second;
    // The front answer is dropped only once it has been given and another follows. With 200 and
    // 500 queued, three requests get 200, 500 and 500.
    if (queue.served && queue.answers.size() > 1)
        queue.answers.pop_front();
    queue.served = true;
    return queue.answers.front();
}

}

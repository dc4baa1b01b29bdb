// RouteTransport: answers the service client's requests by "METHOD path" from queues the test
// fills, records every request, and can hold requests until the test lets them go. Safe from the
// worker threads.
#pragma once

#include "TessarontKit/service/Transport.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tessaront::test {

class RouteTransport final : public Transport {
public:
    // The next answer of route ("GET /v1/runners"); the last one of a route repeats.
    void answer(const std::string& route, long status, std::string body = {});
    // Requests wait in send() until release() while held.
    void hold();
    void release();
    // "METHOD path" of every request so far, in order.
    std::vector<std::string> routes() const;
    bool waitForRequests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    HTTPResponse send(const HTTPRequest& request, std::stop_token stop) override;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<std::string, std::deque<HTTPResponse>> m_answers;
    std::vector<std::string> m_routes;
    bool m_held = false;
};

}

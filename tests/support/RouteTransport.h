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
    // Queues an answer of route ("GET /v1/runners"); answers are given in order, and the last
    // one given repeats until a newer one is queued.
    void answer(const std::string& route, long status, std::string body = {});
    // Requests wait in send() until release() while held.
    void hold();
    void release();
    // "METHOD path" of every request so far, in order.
    std::vector<std::string> routes() const;
    // Every request so far with its body and whether its caller had asked it to stop already.
    struct Sent {
        std::string route;
        std::string body;
        bool stopRequested = false;
    };
    std::vector<Sent> sent() const;
    bool waitForRequests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    HTTPResponse send(const HTTPRequest& request, std::stop_token stop) override;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    struct Answers {
        std::deque<HTTPResponse> answers;
        bool served = false; // the front one was given at least once
    };
    std::map<std::string, Answers> m_answers;
    std::vector<std::string> m_routes;
    std::vector<Sent> m_sent;
    bool m_held = false;
};

}

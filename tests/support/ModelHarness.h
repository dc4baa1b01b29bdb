// ModelHarness: what a model test runs its model on. The main queue and the work pool run nothing
// until the test says; the queue's own time (queue.advance) is the models' clock. settle() runs
// both until neither holds work. ApiHarness: the cloud such a test talks to, a route transport
// answering what the test scripts, and the clients of it, signed in until the test says otherwise.
#pragma once

#include "TessarontKit/frame/WorkScope.h"
#include "TessarontKit/service/ApiClient.h"
#include "tests/support/InlineWorkPool.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/RouteTransport.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace tessaront::test {

class ModelHarness {
public:
    // Runs the pool's work and the queue's posts, and what those start, until neither holds any.
    void settle() {
        while (pool.runAll() + queue.drain() > 0) {
        }
    }
    WorkContext work() { return {queue, pool}; }

    ManualMainQueue queue;
    InlineWorkPool pool;
};

class ApiHarness {
public:
    // A client of the transport; its token refresh answers until signedIn is false.
    ApiClient api() {
        return ApiClient("http://127.0.0.1:9", transport, [this](TokenRefresh, const CancellationToken&) -> std::optional<std::string> {
            if (!signedIn)
                return std::nullopt;
            return "id-token";
        });
    }
    // How many requests of route ("GET /v1/runners") were sent.
    long count(const std::string& route) const {
        auto routes = transport->routes();
        return std::count(routes.begin(), routes.end(), route);
    }

    std::shared_ptr<RouteTransport> transport = std::make_shared<RouteTransport>();
    bool signedIn = true;
};

}

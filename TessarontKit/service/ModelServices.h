// ModelServices: what the service graph hands every model it makes for a section of the main
// window: the one client of the service, where work runs, the signed-out action and the clock.
#pragma once

#include "TessarontKit/app/WorkScope.h"
#include "TessarontKit/service/ApiClient.h"
#include "TessarontKit/service/WallClock.h"

#include <functional>

namespace tessaront {

struct ModelServices {
    const ApiClient& api;
    WorkContext work;
    // What a model calls when the service no longer accepts the user.
    std::function<void()> signedOut;
    const WallClock& clock;
};

}

// PushMessaging: where push messages come from, by ability: a push service's client, or on a
// desktop without one the application's own look at the open escalations (LocalPushSource). The
// push handling takes each message as the notification that arrived.
#pragma once

#include "TessarontKit/inbox/PushTarget.h"

#include <functional>

namespace tessaront {

class PushMessaging {
public:
    using Handler = std::function<void(const PushPayload& payload)>;

    virtual ~PushMessaging() = default;
    // Where messages go from now on, on the GUI thread (one handler; a new one replaces the old).
    virtual void setHandler(Handler handler) = 0;
};

}

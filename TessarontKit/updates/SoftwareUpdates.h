// SoftwareUpdates: the application's updater as the service graph holds it; this computer's
// platform layer builds the one that installs (or none, where updates are off or in tests).
#pragma once

#include <functional>

namespace tessaront {

class SoftwareUpdates {
public:
    virtual ~SoftwareUpdates() = default;

    // The idle test (no window on screen and no agent working) and the agents-working test.
    virtual void setTests(std::function<bool()> idle, std::function<bool()> agentsWorking) = 0;
    // Looks for a new version now and then on its own period.
    virtual void start() = 0;
    // "Check for Updates…".
    virtual void check() = 0;
};

}

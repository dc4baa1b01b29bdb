// LoginItem: whether the application opens when the user logs in, and the switch for it. The
// desktop's implementation is the XDG autostart entry of the application.
#pragma once

namespace tessaront {

class LoginItem {
public:
    virtual ~LoginItem() = default;
    // Our own entry exists, is not hidden and runs this executable.
    virtual bool enabled() const = 0;
    // Turn it on or off; throw an Error whose message is shown when that fails.
    virtual void enable() = 0;
    virtual void disable() = 0;
};

}

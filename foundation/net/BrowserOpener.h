// BrowserOpener: how a sign-in shows an address to the user (the desktop's URL handler in the
// application, a stand-in in tests).
#pragma once

#include <string>

namespace tessaront {

// Opens an http or https address in the user's browser. Callers hand it no other scheme. Throws
// when it cannot.
class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    virtual void open(const std::string& url) = 0;
};

}

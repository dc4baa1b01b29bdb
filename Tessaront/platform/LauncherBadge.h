// LauncherBadge: the count on the application's launcher icon, as the LauncherEntry signal on the
// session bus that docks and panels listen to.
#pragma once

#include <cstdint>

namespace tessaront {

class LauncherBadge {
public:
    static constexpr const char* path = "/com/canonical/unity/launcherentry/tessaront";
    static constexpr const char* interface = "com.canonical.Unity.LauncherEntry";
    static constexpr const char* appURI = "application://tessaront.desktop";

    // Shows count when it is 1 or more, hides the badge otherwise. False when the session bus is
    // not there (nothing is shown then).
    static bool show(std::int64_t count);
};

}

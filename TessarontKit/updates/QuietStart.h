// The quiet start: a launch that follows an automatic update shows no window. The updater sets
// the flag just before it relaunches the application; the next launch takes it at once.
#pragma once

#include "TessarontKit/frame/UserDefaults.h"

#include <string_view>

namespace tessaront {

inline constexpr std::string_view restartedByUpdateKey = "TessarontRestartedByUpdate";

// Whether this launch starts quietly: the flag was set, and it could be removed, so that the
// launch after this one shows its window again. A flag that cannot be removed counts as unset:
// otherwise every launch would start without a window.
bool takeQuietStart(UserDefaults& defaults);

}

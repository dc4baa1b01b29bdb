// FrameText: the words of the controls every screen shares, which no screen family owns.
#pragma once

#include <string_view>

namespace tessaront::FrameText {

// The button every sheet ends with, which leaves it without a change.
inline constexpr std::string_view cancel = "Cancel";

}

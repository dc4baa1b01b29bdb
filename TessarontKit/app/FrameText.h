// FrameText: the words of the controls every screen shares, which no screen family owns.
#pragma once

#include <string>
#include <string_view>

namespace tessaront::FrameText {

// The button every sheet ends with, which leaves it without a change.
inline constexpr std::string_view cancel = "Cancel";
// Words every family's screens share: a page or list before its first answer, a sheet's buttons
// and their labels while their call is on its way.
inline constexpr std::string_view loading = "Loading…";
inline constexpr std::string_view save = "Save";
inline constexpr std::string_view saving = "Saving…";
inline constexpr std::string_view sending = "Sending…";
inline constexpr std::string_view done = "Done";
inline constexpr std::string_view close = "Close";
// What a chip's remove button is called: "Remove <item>".
inline std::string removeItem(std::string_view item) { return "Remove " + std::string(item); }

}

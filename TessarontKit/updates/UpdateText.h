// UpdateText: the words of "Check for Updates…" and its answers.
#pragma once

#include <string>
#include <string_view>

namespace tessaront::UpdateText {

inline constexpr std::string_view command = "Check for Updates…";
inline constexpr std::string_view title = "Software update";
inline constexpr std::string_view upToDate = "Tessaront is up to date.";
inline constexpr std::string_view updatesOff =
    "This build does not update itself. Update Tessaront with your package manager.";

// "Version 1.5.0 is ready. Install it now?"
inline std::string ready(std::string_view version) { return "Version " + std::string(version) + " is ready. Install it now?"; }
// "Could not update: " and why.
inline std::string failed(std::string_view reason) { return "Could not update: " + std::string(reason); }

}
